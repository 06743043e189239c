#pragma once
// Hides the world-1 lock objects ("lock" L) whose flag "scene1:" L holds exactly 1, and loads a
// world's level scene for buttons.
#include <string>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

class LevelSelectScript : public engine::Component {
 public:
  int worldIndex = 0;
  int levelIndex = 0;

  static void describe(engine::Fields<LevelSelectScript>& f);
  void start() override;
  void CheckLockedLevels();
  // An advert, then the scene "scene" + `worldLevel`.
  void Selectlevel(std::string worldLevel);
};

}  // namespace game
