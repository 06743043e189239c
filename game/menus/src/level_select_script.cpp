/*
 * Hides the locks of levels that the preferences record as open, and loads a level scene on
 * request. The check runs once, at start, and covers world 1 only. It only ever hides locks, so a
 * level without a stored 1 keeps its lock as the scene has it.
 */
#include "game/menus/level_select_script.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/core/preference_keys.h"
#include "game/core/advertising_service.h"
#include "game/menus/lock_level.h"

namespace game {

void LevelSelectScript::describe(engine::Fields<LevelSelectScript>& f) {
  f.field("worldIndex", &LevelSelectScript::worldIndex).field("levelIndex", &LevelSelectScript::levelIndex);
  f.op("Selectlevel", &LevelSelectScript::Selectlevel);
}

void LevelSelectScript::start() {
  worldIndex = 1;
  CheckLockedLevels();
}

void LevelSelectScript::CheckLockedLevels() {
  auto& prefs = engine::PreferenceStore::current();
  // levelIndex is the loop counter itself, so afterwards it no longer names a chosen level.
  for (levelIndex = keys::firstWorldLevel; levelIndex <= LockLevel::levels; ++levelIndex) {
    if (prefs.getInt(keys::worldScene(worldIndex, levelIndex)) != 1) continue;
    // Level 3, for example, looks for an object named "lock3"; a missing one is skipped.
    if (engine::Object* lock = object().world().findByName("lock" + std::to_string(levelIndex))) {
      lock->setShown(false);
      engine::log::info("Unlocked");
    }
  }
}

void LevelSelectScript::Selectlevel(std::string worldLevel) {
  AdvertisingService::current().showFullScreenAdvert();
  // The argument is the part after "scene": "5" loads "scene5".
  engine::Scenes::load("scene" + worldLevel);
}

}  // namespace game
