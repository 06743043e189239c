#pragma once
// The online menu ("Start Menu"): the player's name, matchmaking (join any open room, else create
// one for two) and the way back to the level map. It says which server it uses and when that
// server cannot be reached.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/net/net_client.h"

namespace game {

class MainMenu : public engine::Component {
 public:
  engine::ObjectRef nameLabel;
  engine::ObjectRef nameScreen;
  engine::ObjectRef nameInput;
  engine::ObjectRef mainUI;
  std::string inbetweenScene;
  bool isConnecting = false;
  std::string gameVersion = "1";
  engine::ObjectRef serverText;  // which server, and whether it could be reached

  void created() override;
  void start() override;
  void removed() override;

  void SubmitName();
  void Battle();
  void BacktoOnoff();

  static void describe(engine::Fields<MainMenu>& f);

 private:
  void onEvent(const engine::net::NetEvent& event);
  void showServer(const std::string& problem);
  void showLoss(const engine::net::events::Disconnected& gone);

  engine::net::NetClient* client_ = nullptr;
  engine::net::NetClient::SubscriptionId subscription_ = 0;
};

}  // namespace game
