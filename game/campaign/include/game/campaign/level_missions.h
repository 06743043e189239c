#pragma once
// One battle scene serves every level, so the missions live in a per-level table in the scene:
// when the scene is created, the row of the current level ("CurrentLevel") is written into the
// battle manager on the same object, before the manager starts and writes its mission text.
// Levels without a row keep the manager's own mission.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

struct LevelMission {
  bool destroyCastle = false;
  int killEnemies = 0;
  int timeSeconds = 0;

  static void describe(engine::Fields<LevelMission>& f) {
    f.field("destroyCastle", &LevelMission::destroyCastle)
        .field("killEnemies", &LevelMission::killEnemies)
        .field("timeSeconds", &LevelMission::timeSeconds);
  }
};

class LevelMissions : public engine::Component {
 public:
  std::vector<LevelMission> missions;  // entry 0 is level 1
  int level = 0;                       // the level read at creation; 0 when none could be read

  void created() override;

  static void describe(engine::Fields<LevelMissions>& f) {
    f.field("missions", &LevelMissions::missions).field("level", &LevelMissions::level);
  }
};

}  // namespace game
