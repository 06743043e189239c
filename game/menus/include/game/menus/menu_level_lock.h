#pragma once
// The locks of the level map: level N+1 opens once level N is won ("SavedLevel" N holds exactly 1).
// Level 1 has no lock and level 26's progress opens nothing. Progress is read once per visit.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace game {

class MenuLevelLock : public engine::Component {
 public:
  // The lock objects of levels 2 to 26: shown means locked.
  engine::ObjectRef level2Unlocked, level3Unlocked, level4Unlocked, level5Unlocked, level6Unlocked,
      level7Unlocked, level8Unlocked, level9Unlocked, level10Unlocked, level11Unlocked, level12Unlocked,
      level13Unlocked, level14Unlocked, level15Unlocked, level16Unlocked, level17Unlocked, level18Unlocked,
      level19Unlocked, level20Unlocked, level21Unlocked, level22Unlocked, level23Unlocked, level24Unlocked,
      level25Unlocked, level26Unlocked;
  // "SavedLevel1" to "SavedLevel26" as read at the start.
  int levelReached1 = 0, levelReached2 = 0, levelReached3 = 0, levelReached4 = 0, levelReached5 = 0,
      levelReached6 = 0, levelReached7 = 0, levelReached8 = 0, levelReached9 = 0, levelReached10 = 0,
      levelReached11 = 0, levelReached12 = 0, levelReached13 = 0, levelReached14 = 0, levelReached15 = 0,
      levelReached16 = 0, levelReached17 = 0, levelReached18 = 0, levelReached19 = 0, levelReached20 = 0,
      levelReached21 = 0, levelReached22 = 0, levelReached23 = 0, levelReached24 = 0, levelReached25 = 0,
      levelReached26 = 0;

  static void describe(engine::Fields<MenuLevelLock>& f);
  void start() override;
  void update() override;

  // The lock of `level` [2, 26]; the progress read for `level` [1, 26].
  engine::ObjectRef& lock(int level);
  int& levelReached(int level);
};

}  // namespace game
