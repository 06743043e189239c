#include "game/online/lobby.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/online/castle_multiplayer.h"
#include "game/online/online_service.h"

namespace game {

namespace net = engine::net;

void Lobby::describe(engine::Fields<Lobby>& f) {
  f.field("menuScene", &Lobby::menuScene)
      .field("gameScene", &Lobby::gameScene)
      .field("castleTemplate", &Lobby::castleTemplate)
      .field("master", &Lobby::master);
  f.op("LeaveRoom", &Lobby::LeaveRoom);
}

void Lobby::created() {
  // Subscribed from creation: what arrives right after the scene load comes before the start.
  client_ = online::clientOf(object());
  if (!client_) return;
  subscription_ = client_->subscribe([this](const net::NetEvent& e) { onEvent(e); });
  master = client_->isMasterClient();
  masterActor_ = client_->masterActor();
}

void Lobby::start() {
  if (!online::isConnected(object())) {
    engine::Scenes::load(menuScene);
    return;
  }
  master = client_->isMasterClient();
  masterActor_ = client_->masterActor();

  if (!castleTemplate || CastleMultiplayer::LocalCastle) return;
  net::NetWorld* netWorld = online::netOf(object());
  const engine::Vec3 p = castleTemplate->position();
  const engine::Quat turn = engine::angleAxis(180, engine::kWorldUp);
  // The castles stand mirrored about x = 0 and face each other.
  if (master)
    netWorld->instantiate(castleTemplate->name(), p, turn * castleTemplate->rotation());
  else
    netWorld->instantiate(castleTemplate->name(), engine::Vec3(-p.x, p.y, p.z), castleTemplate->rotation());
}

void Lobby::removed() {
  if (client_ && subscription_) client_->unsubscribe(subscription_);
  subscription_ = 0;
}

void Lobby::LeaveRoom() {
  if (net::NetClient* client = online::clientOf(object()); client && client->inRoom()) client->leaveRoom();
}

void Lobby::onEvent(const net::NetEvent& event) {
  if (const auto* entered = std::get_if<net::events::PlayerEntered>(&event)) {
    engine::log::info("Second player entered (" + entered->player.nickname + ")");
    if (master) client_->loadSceneForAll(gameScene);
  } else if (const auto* left = std::get_if<net::events::PlayerLeft>(&event)) {
    // Without the master client nobody moves this room on: back to the menu rather than waiting
    // in a room whose other half is gone.
    if (!master && left->player.actor == masterActor_) LeaveRoom();
  } else if (std::holds_alternative<net::events::LeftRoom>(event)) {
    engine::Scenes::load(menuScene);
  }
}

}  // namespace game
