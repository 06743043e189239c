#pragma once
// What the battle's panels say about the level's mission: the mission itself on the start panel,
// its progress while the battle runs (kills against the target, seconds against the time), why the
// battle ended on the end panels, and the control hints on the first level. It also keeps the gold
// warning off the end panels. It reads the scene's `Manager` and changes nothing in the battle.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace game {

class Manager;

class MissionHud : public engine::Component {
 public:
  engine::ObjectRef missionTitle;   // text on the start panel: the mission
  engine::ObjectRef hints;          // the control hints, shown on the first level only
  engine::ObjectRef progress;       // text in the game panel
  engine::ObjectRef victoryReason;  // text on the victory panel
  engine::ObjectRef defeatReason;   // text on the game-over panel
  engine::ObjectRef goldWarning;    // hidden while an end panel is up

  static void describe(engine::Fields<MissionHud>& f);
  void start() override;
  void lateUpdate() override;

  // The texts, from the manager's mission and state.
  static std::string progressText(const Manager& m);
  static std::string victoryText(const Manager& m);
  static std::string defeatText(const Manager& m);

 private:
  Manager* manager();
};

}  // namespace game
