/*
 * Shows the flag of the country that the stored current level belongs to. created() reads the
 * level number, start() hides the flags and FlagImp() shows the matching one.
 */
#include "game/menus/flags.h"

#include <array>

#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "game/core/preference_keys.h"
#include "game/menus/level_table.h"
#include "show_object.h"

namespace game {
namespace {

// In the order of levels::Flag.
constexpr std::array<engine::ObjectRef flags::*, levels::flagCount> kFlags = {
    &flags::sweden, &flags::belgium, &flags::holland, &flags::italy,  &flags::germany,
    &flags::france, &flags::uk,      &flags::spain,   &flags::russia, &flags::usa};
// Shares its index with kFlags; a name out of step would bind a scene's flag object to the wrong
// country.
constexpr std::array<const char*, levels::flagCount> kNames = {"sweden", "belgium", "holland", "italy",  "germany",
                                                              "france", "uk",      "spain",   "russia", "usa"};

}  // namespace

void flags::describe(engine::Fields<flags>& f) {
  for (size_t i = 0; i < kFlags.size(); ++i) f.field(kNames[i], kFlags[i]);
  f.field("unlockedLevell", &flags::unlockedLevell).field("nextLevell", &flags::nextLevell);
}

void flags::created() {
  unlockedLevell = engine::PreferenceStore::current().getString(keys::currentLevel);
  nextLevell = keys::parseLevelNumber(unlockedLevell);
}

void flags::start() {
  // Hiding comes first, so at most one flag is left showing, whatever the scene was built with.
  for (const auto flag : kFlags) detail::show(this->*flag, false);
  FlagImp();
}

void flags::FlagImp() {
  // Level 12, for example, gives the uk flag. A number outside 1..26 gives no flag, and all stay
  // hidden.
  if (const auto flag = levels::flag(nextLevell)) detail::show(this->*kFlags[static_cast<size_t>(*flag)], true);
}

}  // namespace game
