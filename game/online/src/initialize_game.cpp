/*
 * Starts an online match once both castles exist and returns to the menu when the match breaks up.
 * After a short wait the master client's StartUI polls the world for the castles and then calls
 * StartGame on all clients, which initialises the castles and shows the banner with the names.
 * Network events take the other path: a departing opponent makes this client leave the room, and
 * leaving leads to LoadMenu unless the battle is over. created must subscribe before events
 * arrive, and removed must undo it.
 */
#include "game/online/initialize_game.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/core/advertising_service.h"
#include "game/online/castle_multiplayer.h"
#include "game/online/online_service.h"
#include "ui_text.h"

namespace game {

namespace net = engine::net;

namespace {

constexpr double kStreamRate = 3;   // per second
constexpr double kSendRate = 30;    // per second
constexpr double kStartAfter = 0.7;  // game seconds
constexpr double kBannerShownFor = 3;
constexpr size_t kCastlesInAMatch = 2;

}  // namespace

void InitializeGame::describe(engine::Fields<InitializeGame>& f) {
  f.field("menuScene", &InitializeGame::menuScene)
      .field("startUI", &InitializeGame::startUI)
      .field("localPlayerName", &InitializeGame::localPlayerName)
      .field("enemyPlayerName", &InitializeGame::enemyPlayerName)
      .field("battleEnded", &InitializeGame::battleEnded);
  // StartUI calls this operation through the network identity by name, so the string here and the
  // one in the rpc call must stay equal.
  f.remoteOp("StartGame", &InitializeGame::StartGame);
  f.op("LoadMenu", &InitializeGame::LoadMenu);
}

void InitializeGame::created() {
  // Subscribed from creation: what arrives right after the scene load comes before the start.
  client_ = online::clientOf(object());
  // The callback captures this, so the subscription must not outlive the component; removed ends
  // it.
  if (client_) subscription_ = client_->subscribe([this](const net::NetEvent& e) { onEvent(e); });
}

void InitializeGame::start() {
  // isConnected is also false when there is no client at all, so the client calls below are not
  // reached without one.
  if (!online::isConnected(object())) {
    engine::Scenes::load(menuScene);
    return;
  }
  client_->setStreamRate(kStreamRate);
  client_->setSendRate(kSendRate);
  startRoutine(StartUI());
}

void InitializeGame::removed() {
  if (client_ && subscription_) client_->unsubscribe(subscription_);
  // Zero stands for no subscription, which makes a repeated call do nothing.
  subscription_ = 0;
}

engine::Routine InitializeGame::StartUI() {
  co_await engine::WaitSeconds{kStartAfter};
  // Clients other than the master stop here and wait for the master's StartGame call.
  if (!client_ || !client_->isMasterClient()) co_return;
  // Both castles must be here before the match starts on them.
  while (object().world().findAllComponents<CastleMultiplayer>().size() < kCastlesInAMatch) {
    co_await engine::NextFrame{};
    // If this client leaves the room, the second castle may never come, and without this exit the
    // loop would go on polling every frame.
    if (!client_->inRoom()) co_return;
  }
  if (auto* identity = object().get<net::NetworkIdentity>()) identity->rpc("StartGame", net::RpcTarget::All);
}

void InitializeGame::StartGame() {
  // The call may arrive right after the scene load, before this component's start.
  const net::NetClient* client = online::clientOf(object());
  if (!client || !online::acceptCallFrom(object(), client->masterActor(), "StartGame")) return;
  // A second call must neither initialise the castles again nor start a second banner routine.
  if (started_) return;
  started_ = true;
  for (CastleMultiplayer* castle : object().world().findAllComponents<CastleMultiplayer>()) castle->Initialize();
  startRoutine(ShowStartUI());
}

engine::Routine InitializeGame::ShowStartUI() {
  const net::NetClient* client = online::clientOf(object());
  const net::PlayerInfo* local = client ? client->localPlayer() : nullptr;
  const net::PlayerInfo* other = client ? client->nextPlayer() : nullptr;
  // The local list sets the length of the loop. A shorter enemy list is allowed: with two local
  // labels and one enemy label, the second pass writes the local name alone. A missing player
  // gives an empty text.
  for (size_t i = 0; i < localPlayerName.size(); ++i) {
    online::setTextUnder(localPlayerName[i].get(), local ? local->nickname : std::string());
    if (i < enemyPlayerName.size()) online::setTextUnder(enemyPlayerName[i].get(), other ? other->nickname : std::string());
  }
  // The routine keeps its own reference, so the object shown here is the one hidden after the
  // wait.
  engine::ObjectRef banner = startUI;
  if (banner) {
    banner->setShown(true);
    if (auto* animator = banner->get<engine::Animator>()) animator->setTrigger("start");
  }
  co_await engine::WaitSeconds{kBannerShownFor};
  online::setShown(banner.get(), false);
}

// The end of the battle can be recorded in this component or in the local castle, so either flag
// is enough. With no local castle, this component's flag decides alone.
bool InitializeGame::BattleEnded() const {
  if (battleEnded) return true;
  const auto* own = CastleMultiplayer::LocalCastle ? CastleMultiplayer::LocalCastle->get<CastleMultiplayer>() : nullptr;
  return own && own->battleEnded;
}

void InitializeGame::LoadMenu() {
  AdvertisingService::current().showFullScreenAdvert();
  engine::Scenes::load(menuScene);
}

void InitializeGame::onEvent(const net::NetEvent& event) {
  if (const auto* left = std::get_if<net::events::PlayerLeft>(&event)) {
    engine::log::info("OnPlayerLeftRoom() " + left->player.nickname);
    // Leaving is what brings on the LeftRoom event handled below, so the menu is not loaded from
    // this branch.
    if (client_->inRoom()) client_->leaveRoom();
  } else if (std::holds_alternative<net::events::LeftRoom>(event)) {
    // After a finished battle the scene stays, and LoadMenu is then left to whoever calls it by
    // name.
    if (!BattleEnded()) LoadMenu();
  }
}

}  // namespace game
