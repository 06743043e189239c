#pragma once
// The match start in the online game scene: the network rates, "StartGame" from the master
// client, the start banner with both names, and a player who leaves. It keeps the battle's end so
// that the result stays on screen after the room, and the castles with it, are gone.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/net/net_client.h"

namespace game {

class InitializeGame : public engine::Component {
 public:
  std::string menuScene;
  engine::ObjectRef startUI;  // banner; its animator has the trigger "start"
  std::vector<engine::ObjectRef> localPlayerName;
  std::vector<engine::ObjectRef> enemyPlayerName;
  bool battleEnded = false;   // set by the castles when the result is shown

  void created() override;
  void start() override;
  void removed() override;

  void StartGame();
  void LoadMenu();
  bool BattleEnded() const;
  engine::Routine StartUI();
  engine::Routine ShowStartUI();

  static void describe(engine::Fields<InitializeGame>& f);

 private:
  void onEvent(const engine::net::NetEvent& event);

  engine::net::NetClient* client_ = nullptr;
  engine::net::NetClient::SubscriptionId subscription_ = 0;
  bool started_ = false;  // "StartGame" ran here
};

}  // namespace game
