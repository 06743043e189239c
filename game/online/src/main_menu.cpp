/*
 * Runs the online menu: it takes the player's name, shows the server's state and leads the player
 * into a room. Battle begins a chain that onEvent carries on: connect, join a random room, create
 * one if none can be joined, and load the in-between scene for the first player inside.
 * isConnecting links the button press to the later events, and a failed room or a lost connection
 * clears it and brings the main interface back.
 */
#include "game/online/main_menu.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/input_field.h"
#include "game/core/advertising_service.h"
#include "game/core/preference_keys.h"
#include "game/core/scene_names.h"
#include "game/online/online_service.h"
#include "ui_text.h"

namespace game {

namespace net = engine::net;

void MainMenu::describe(engine::Fields<MainMenu>& f) {
  f.field("nameLabel", &MainMenu::nameLabel)
      .field("nameScreen", &MainMenu::nameScreen)
      .field("nameInput", &MainMenu::nameInput)
      .field("mainUI", &MainMenu::mainUI)
      .field("inbetweenScene", &MainMenu::inbetweenScene)
      .field("isConnecting", &MainMenu::isConnecting)
      .field("gameVersion", &MainMenu::gameVersion)
      .field("serverText", &MainMenu::serverText);
  f.op("SubmitName", &MainMenu::SubmitName).op("Battle", &MainMenu::Battle).op("BacktoOnoff", &MainMenu::BacktoOnoff);
}

void MainMenu::created() {
  client_ = online::clientOf(object());
  if (!client_) return;
  client_->setAutomaticallySyncScene(true);
  subscription_ = client_->subscribe([this](const net::NetEvent& e) { onEvent(e); });
}

void MainMenu::removed() {
  if (client_ && subscription_) client_->unsubscribe(subscription_);
  subscription_ = 0;
}

void MainMenu::start() {
  // The stored name decides the first screen. An empty one asks the player for a name, while a
  // stored one is handed to the client again at each start of the menu.
  const std::string name = engine::PreferenceStore::current().getString(keys::username);
  if (name.empty()) {
    online::setShown(nameScreen.get(), true);
  } else {
    online::setTextUnder(nameLabel.get(), name);
    online::setShown(nameScreen.get(), false);
    if (client_) client_->setNickname(name);
  }
  // Back from a battle whose connection broke: the player learns why here.
  if (client_ && client_->lastLoss()) showLoss(*client_->lastLoss());
  else showServer("");
}

// Two causes mean that no connection came about; the rest count as a connection that broke, with
// the reason added if there is one. client_ must not be null here, which both callers ensure.
void MainMenu::showLoss(const net::events::Disconnected& gone) {
  if (gone.cause == net::DisconnectCause::ConnectFailed || gone.cause == net::DisconnectCause::HandshakeTimeout)
    showServer("No server can be reached at " + client_->serverLabel());
  else
    showServer("The connection to " + client_->serverLabel() + " was lost" +
               (gone.reason.empty() ? std::string() : ": " + gone.reason));
}

// An empty problem stands for the normal state and gives, for example, "Server: none" when there
// is no client.
void MainMenu::showServer(const std::string& problem) {
  const std::string where = client_ ? client_->serverLabel() : "none";
  online::setTextUnder(serverText.get(), problem.empty() ? "Server: " + where : problem);
}

void MainMenu::SubmitName() {
  const auto* input = nameInput ? nameInput->get<engine::ui::InputField>() : nullptr;
  const std::string name = input ? input->text() : std::string();
  if (name.empty()) return;
  // The client judges the name before it is stored. A refused name leaves the preference, the
  // label and the open name screen as they were. Without a client the name is stored unchecked.
  if (client_ && !client_->setNickname(name)) {
    engine::log::warning("online menu: \"" + name + "\" cannot be a player's name");
    return;
  }
  engine::PreferenceStore::current().setString(keys::username, name);
  online::setTextUnder(nameLabel.get(), name);
  online::setShown(nameScreen.get(), false);
}

void MainMenu::Battle() {
  if (!client_) return;
  // Set before connecting, because the ConnectedToMaster handler joins a room only while this flag
  // is true.
  isConnecting = true;
  online::setShown(mainUI.get(), false);
  showServer("");
  // An existing connection will not report ConnectedToMaster again for this press, so the join is
  // asked for directly.
  if (client_->isConnected()) {
    client_->joinRandomRoom();
  } else {
    client_->connect(gameVersion);
  }
}

void MainMenu::BacktoOnoff() {
  AdvertisingService::current().showFullScreenAdvert();
  AdvertisingService::current().showBanner();
  engine::Scenes::load(scenes::levelSelect);
}

void MainMenu::onEvent(const net::NetEvent& event) {
  if (std::holds_alternative<net::events::ConnectedToMaster>(event)) {
    if (isConnecting) client_->joinRandomRoom();
  } else if (std::holds_alternative<net::events::RandomJoinFailed>(event)) {
    // No room could be joined, so this client opens one and becomes the first player in it.
    client_->createRoom(net::RoomOptions{});
  } else if (const auto* failed = std::get_if<net::events::CreateRoomFailed>(&event)) {
    // No room to play in: the player may try again.
    isConnecting = false;
    online::setShown(mainUI.get(), true);
    showServer("No room could be made: " + failed->reason);
  } else if (const auto* joined = std::get_if<net::events::JoinedRoom>(&event)) {
    // A count of 1 means this client is alone and has to bring up the waiting scene. A client that
    // joins as the second player loads nothing here.
    if (joined->playerCount == 1) client_->loadSceneForAll(inbetweenScene);
  } else if (const auto* gone = std::get_if<net::events::Disconnected>(&event)) {
    isConnecting = false;
    online::setShown(mainUI.get(), true);
    // A disconnect this client asked for is not a problem to report, though the interface is
    // restored all the same.
    if (gone->cause != net::DisconnectCause::ClientRequest) showLoss(*gone);
  }
}

}  // namespace game
