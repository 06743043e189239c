/*
 * Hides the lock of each level whose predecessor has been won. start() copies the saved results
 * into the levelReached fields, and update() works from those copies, so a result saved later is
 * not seen until another start. The numbered fields are reached through two pointer tables, which
 * let the rest of the code loop over levels.
 */
#include "game/menus/menu_level_lock.h"

#include <array>
#include <cassert>
#include <string>

#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "game/core/preference_keys.h"
#include "game/menus/level_table.h"

namespace game {
namespace {

using M = MenuLevelLock;
// Begins at level 2, as level 1 has no lock: level 2 is at index 0 and level 26 at index 24. The
// order must follow the level numbers.
constexpr std::array<engine::ObjectRef M::*, levels::count - 1> kLocks = {
    &M::level2Unlocked,  &M::level3Unlocked,  &M::level4Unlocked,  &M::level5Unlocked,  &M::level6Unlocked,
    &M::level7Unlocked,  &M::level8Unlocked,  &M::level9Unlocked,  &M::level10Unlocked, &M::level11Unlocked,
    &M::level12Unlocked, &M::level13Unlocked, &M::level14Unlocked, &M::level15Unlocked, &M::level16Unlocked,
    &M::level17Unlocked, &M::level18Unlocked, &M::level19Unlocked, &M::level20Unlocked, &M::level21Unlocked,
    &M::level22Unlocked, &M::level23Unlocked, &M::level24Unlocked, &M::level25Unlocked, &M::level26Unlocked};
// Begins at level 1, so its index is the level minus 1, one off from kLocks.
constexpr std::array<int M::*, levels::count> kReached = {
    &M::levelReached1,  &M::levelReached2,  &M::levelReached3,  &M::levelReached4,  &M::levelReached5,
    &M::levelReached6,  &M::levelReached7,  &M::levelReached8,  &M::levelReached9,  &M::levelReached10,
    &M::levelReached11, &M::levelReached12, &M::levelReached13, &M::levelReached14, &M::levelReached15,
    &M::levelReached16, &M::levelReached17, &M::levelReached18, &M::levelReached19, &M::levelReached20,
    &M::levelReached21, &M::levelReached22, &M::levelReached23, &M::levelReached24, &M::levelReached25,
    &M::levelReached26};

}  // namespace

void MenuLevelLock::describe(engine::Fields<MenuLevelLock>& f) {
  // The names are built from the number and paired with the table entry, so a swapped entry would
  // bind a scene's object to the wrong level.
  for (int level = 2; level <= levels::count; ++level)
    f.field("level" + std::to_string(level) + "Unlocked", kLocks[static_cast<size_t>(level - 2)]);
  for (int level = 1; level <= levels::count; ++level)
    f.field("levelReached" + std::to_string(level), kReached[static_cast<size_t>(level - 1)]);
}

engine::ObjectRef& MenuLevelLock::lock(int level) {
  assert(level >= 2 && level <= levels::count && "MenuLevelLock::lock: levels 2..26 have locks");
  return this->*kLocks[static_cast<size_t>(level - 2)];
}

// Returns a reference, which is how start() writes the fields.
int& MenuLevelLock::levelReached(int level) {
  assert(level >= 1 && level <= levels::count && "MenuLevelLock::levelReached: levels are 1..26");
  return this->*kReached[static_cast<size_t>(level - 1)];
}

void MenuLevelLock::start() {
  for (int level = 1; level <= levels::count; ++level)
    levelReached(level) = engine::PreferenceStore::current().getInt(keys::savedLevel(level));
}

void MenuLevelLock::update() {
  // Stops before the last level, since there is no lock for a level 27. Winning level 5 hides lock
  // 6, at index 4 of kLocks.
  for (int won = 1; won < levels::count; ++won)
    if (levelReached(won) == 1)
      if (engine::Object* l = lock(won + 1).get()) l->setShown(false);
}

}  // namespace game
