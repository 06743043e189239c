#pragma once
// A level picker for buttons: it records the level to play without loading a scene.
#include <string>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

class LevelSelector : public engine::Component {
 public:
  std::string LevelName;      // a level number as text, e.g. "7"
  std::string LevelNameload;  // kept for the scene data; nothing reads it

  static void describe(engine::Fields<LevelSelector>& f);

  // Record `LevelName` as the level to play, then an advert and the banner hidden.
  void GoToLevel();
  void GoToLevel3();
  void StarGame(std::string currentLevel);
  // Buttons of older layouts are bound to these; they do nothing.
  void GoToLevel2() {}
  void RestartLevel() {}
  void ReloadLevel() {}
};

}  // namespace game
