/*
 * While escape is down, shows a full-screen advert and starts the change to the menu scene, which
 * changeScene() carries out.
 */
#include "game/menus/back_to_menu.h"

#include "engine/input/input.h"
#include "game/core/advertising_service.h"
#include "game/menus/scene_change.h"
#include "game/core/scene_names.h"

namespace game {

void BACKTOMENU::describe(engine::Fields<BACKTOMENU>& f) { f.field("menuTapSfx", &BACKTOMENU::menuTapSfx); }

void BACKTOMENU::update() {
  if (!engine::Input::getKey("escape")) return;
  AdvertisingService::current().showFullScreenAdvert();
  startRoutine(quitLevel(std::string(scenes::menu)));
}

engine::Routine BACKTOMENU::quitLevel(std::string level) {
  // No object was tapped here, so null stands where the menu controllers pass objectTapped.
  return changeScene(object(), menuTapSfx, nullptr, {std::move(level), 0.5});
}

}  // namespace game
