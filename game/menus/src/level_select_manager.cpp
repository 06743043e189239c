/*
 * Turns taps in the level selection into scene changes. A level button stores its level and opens
 * the battle scene, the multiplayer button opens the online menu, and back returns to the main
 * menu.
 */
#include "game/menus/level_select_manager.h"

#include "engine/prefs/preference_store.h"
#include "game/core/preference_keys.h"
#include "game/menus/level_table.h"
#include "game/core/scene_names.h"

namespace game {

void levelselectmanager::describe(engine::Fields<levelselectmanager>& f) { describeController(f); }

void levelselectmanager::onTap(std::string_view name) {
  if (const auto level = levels::levelOfButton(name)) {
    // Stored before the scene change starts, because the battle scene is the same for each level
    // and the choice travels through this preference.
    engine::PreferenceStore::current().setString(keys::currentLevel, keys::levelText(*level));
    startRoutine(loadLevel({}));
  } else if (name == "multiplayer") {
    startRoutine(loadMP({}));
  }
}

void levelselectmanager::onBackHeld() { startRoutine(quitLevel(std::string(scenes::menu))); }

// The argument is unused: the target is fixed, which is why onTap() passes an empty one. The same
// holds for loadMP().
engine::Routine levelselectmanager::loadLevel(std::string) {
  return changeScene(object(), menuTapSfx, objectTapped, {std::string(scenes::battle), 0.5, kPressedLevelButton, true});
}

engine::Routine levelselectmanager::loadMP(std::string) {
  return changeScene(object(), menuTapSfx, objectTapped,
                     {std::string(scenes::onlineMenu), 0.5, kPressedLevelButton, true});
}

engine::Routine levelselectmanager::quitLevel(std::string level) {
  return changeScene(object(), menuTapSfx, objectTapped, {std::move(level), 0.5});
}

}  // namespace game
