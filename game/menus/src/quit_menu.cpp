/*
 * Handles taps on three named buttons: one quits through the current device, one changes scene
 * through loadLevel and one opens a web page.
 */
#include "game/menus/quit_menu.h"

#include "game/menus/device.h"
#include "game/menus/menu_links.h"
#include "game/core/scene_names.h"

namespace game {

void quitmenu::describe(engine::Fields<quitmenu>& f) { describeController(f); }

void quitmenu::onTap(std::string_view name) {
  if (name == "MenuButton_01") {
    Device::current().quit();
  } else if (name == "MenuButton_02") {
    startRoutine(loadLevel(std::string(scenes::menu)));
  } else if (name == "MenuButton_03") {
    // Played here because this branch does not go through changeScene, which plays the sound
    // itself.
    playSfx(menuTapSfx);
    openWebPage(MenuLinks::get().storePage);
  }
}

engine::Routine quitmenu::loadLevel(std::string level) {
  return changeScene(object(), menuTapSfx, objectTapped, {std::move(level), 0.5, kPressedMenuButton});
}

}  // namespace game
