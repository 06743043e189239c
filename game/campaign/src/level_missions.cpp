/*
 * Copies the current level's mission goals into the Manager on the same object. Manager::start
 * builds its mission text from them, so the copy has to come first.
 */
#include "game/campaign/level_missions.h"

#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "game/campaign/manager.h"
#include "game/core/preference_keys.h"

namespace game {

void LevelMissions::created() {
  level = keys::parseLevelNumber(engine::PreferenceStore::current().getString(keys::currentLevel));
  // Level 1 uses row 0. A level below 1 or past the list leaves the manager's own goals in place.
  if (level < 1 || static_cast<size_t>(level) > missions.size()) return;
  Manager* manager = object().get<Manager>();
  if (!manager) return;
  const LevelMission& row = missions[static_cast<size_t>(level - 1)];
  manager->destroyCastle = row.destroyCastle;
  manager->killEnemies = row.killEnemies;
  manager->timeSeconds = row.timeSeconds;
}

}  // namespace game
