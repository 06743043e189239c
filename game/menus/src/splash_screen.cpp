/*
 * Waits three seconds in a routine begun at start, then loads the menu scene.
 */
#include "game/menus/splash_screen.h"

#include "engine/core/engine.h"
#include "game/core/scene_names.h"

namespace game {

void SplashScreen::start() { startRoutine(showMenuLater()); }

engine::Routine SplashScreen::showMenuLater() {
  co_await engine::WaitSeconds{3};
  engine::Scenes::load(scenes::menu);
}

}  // namespace game
