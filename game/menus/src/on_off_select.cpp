/*
 * Turns taps on two named buttons, and a held back button, into scene changes run by changeScene.
 */
#include "game/menus/on_off_select.h"

#include "game/core/advertising_service.h"
#include "game/core/scene_names.h"

namespace game {

void ONOFFSELECT::describe(engine::Fields<ONOFFSELECT>& f) { describeController(f); }

void ONOFFSELECT::onTap(std::string_view name) {
  if (name == "MenuButton_01") {
    playSfx(menuTapSfx);
    AdvertisingService::current().showFullScreenAdvert();
    AdvertisingService::current().hideBanner();
    // changeScene takes its settings by value, so the name stays valid while the routine waits.
    startRoutine(loadLevel(std::string(scenes::onlineMenu)));
  } else if (name == "MenuButton_02") {
    startRoutine(loadLevel(std::string(scenes::levelSelect)));
  }
}

void ONOFFSELECT::onBackHeld() {
  AdvertisingService::current().showFullScreenAdvert();
  startRoutine(quitLevel(std::string(scenes::menu)));
}

engine::Routine ONOFFSELECT::loadLevel(std::string level) {
  return changeScene(object(), menuTapSfx, objectTapped, {std::move(level), 2.5, kPressedMenuButton});
}

engine::Routine ONOFFSELECT::quitLevel(std::string level) {
  // Passes no pressed scale, unlike loadLevel, and waits 0.5 seconds instead of 2.5.
  return changeScene(object(), menuTapSfx, objectTapped, {std::move(level), 0.5});
}

}  // namespace game
