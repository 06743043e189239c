#pragma once
// The online lobby: each device creates its own castle by networked creation, the two castles
// mirrored about x = 0; the master client moves both devices to the game scene once the second
// player enters.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/net/net_client.h"

namespace game {

class Lobby : public engine::Component {
 public:
  std::string menuScene;
  std::string gameScene;
  engine::ObjectRef castleTemplate;
  bool master = false;

  void created() override;
  void start() override;
  void removed() override;

  void LeaveRoom();

  static void describe(engine::Fields<Lobby>& f);

 private:
  void onEvent(const engine::net::NetEvent& event);

  engine::net::NetClient* client_ = nullptr;
  engine::net::NetClient::SubscriptionId subscription_ = 0;
  engine::net::ActorNumber masterActor_ = 0;
};

}  // namespace game
