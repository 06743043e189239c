/*
 * Gives each world and level without a stored state the value 0, which LevelSelectScript reads as
 * locked.
 */
#include "game/menus/lock_level.h"

#include "engine/prefs/preference_store.h"
#include "game/core/preference_keys.h"

namespace game {

void LockLevel::describe(engine::Fields<LockLevel>& f) {
  f.field("worldIndex", &LockLevel::worldIndex).field("levelIndex", &LockLevel::levelIndex);
  f.classValue("worlds", &LockLevel::worlds).classValue("levels", &LockLevel::levels);
}

void LockLevel::start() { LockLevels(); }

void LockLevel::LockLevels() {
  auto& prefs = engine::PreferenceStore::current();
  // worldIndex and levelIndex are the loop counters, so they do not keep a value across this call.
  for (worldIndex = 1; worldIndex <= worlds; ++worldIndex)
    for (levelIndex = keys::firstWorldLevel; levelIndex <= levels; ++levelIndex) {
      const std::string key = keys::worldScene(worldIndex, levelIndex);
      // Only absent keys are written; otherwise each start would wipe the levels already opened.
      if (!prefs.hasKey(key)) prefs.setInt(key, 0);
    }
}

}  // namespace game
