/*
 * Chooses which of five environment objects is visible for the current level. created() reads the
 * level number from the preferences, asks two lookup functions for a group and passes a non-zero
 * answer to showOnly(). Levels 1 to 60 get a group from at least one of them; for other numbers
 * both return 0 and the visibility set in the scene stays.
 */
#include "game/campaign/environment_groups.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "game/core/preference_keys.h"

namespace game {
namespace {

bool oneOf(int level, std::initializer_list<int> levels) {
  return std::find(levels.begin(), levels.end(), level) != levels.end();
}

}  // namespace

int firstPassGroup(int level) {
  if (oneOf(level, {1, 6, 11, 21, 31, 41, 51})) return 1;
  if (oneOf(level, {2, 10, 12, 20, 22, 30, 32, 40, 42, 50, 52, 60})) return 2;
  if (oneOf(level, {3, 7})) return 3;
  if (oneOf(level, {4, 9, 19, 29, 39, 49, 59})) return 4;
  if (oneOf(level, {5, 8})) return 5;
  return 0;
}

int secondPassGroup(int level) {
  if (oneOf(level, {13, 16, 23, 26, 33, 36, 43, 46, 53, 56})) return 3;
  if (oneOf(level, {14, 17, 24, 27, 34, 37, 44, 47, 54, 57})) return 4;
  if (oneOf(level, {15, 19, 25, 29, 35, 39, 45, 49, 55, 59})) return 5;
  if (oneOf(level, {18, 28, 38, 48, 58})) return 2;
  return 0;
}

void EnvironmentGroups::created() {
  nextLevell = keys::parseLevelNumber(engine::PreferenceStore::current().getString(keys::currentLevel));
  // Both passes run: levels ending in 9 from 19 show group 4 and then group 5.
  if (const int g = firstPassGroup(nextLevell)) showOnly(g);
  // The second pass must stay second: level 19 gets 4 and then 5, and as showOnly(5) hides env4
  // again, env5 is what remains.
  if (const int g = secondPassGroup(nextLevell)) showOnly(g);
}

void EnvironmentGroups::showOnly(int group) {
  const engine::ObjectRef* groups[] = {&env1, &env2, &env3, &env4, &env5};
  // Groups count from 1 and the array from 0, hence i + 1. Unset references are skipped.
  for (int i = 0; i < 5; ++i)
    if (engine::Object* o = groups[i]->get()) o->setShown(i + 1 == group);
}

}  // namespace game
