/*
 * Puts the title of the stored current level into a text. created() reads the level from the
 * preferences and start() looks up its title, so the number is there before it is needed.
 */
#include "game/menus/city_names.h"

#include "engine/prefs/preference_store.h"
#include "game/core/preference_keys.h"
#include "game/menus/level_table.h"

namespace game {

void CityNames::describe(engine::Fields<CityNames>& f) {
  f.field("MissionTextName", &CityNames::MissionTextName)
      .field("unlockedLevell", &CityNames::unlockedLevell)
      .field("nextLevell", &CityNames::nextLevell);
}

void CityNames::created() {
  unlockedLevell = engine::PreferenceStore::current().getString(keys::currentLevel);
  nextLevell = keys::parseLevelNumber(unlockedLevell);
}

void CityNames::start() { TitleImplementation(); }

void CityNames::TitleImplementation() {
  const std::string_view title = levels::title(nextLevell);
  // Level 26 and numbers outside 1..26 give an empty title; the text then keeps what it had.
  if (title.empty()) return;
  if (engine::ui::Text* text = MissionTextName.get()) text->text = std::string(title);
}

}  // namespace game
