/*
 * Pauses a level on escape and offers the operations of its pause menu. The time scale itself is
 * the pause state: update() sets it to 0 and gameContinue() back to 1, with no separate flag. The
 * other operations show an advert and load a scene.
 */
#include "game/menus/level_menu.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "game/core/advertising_service.h"
#include "game/core/scene_names.h"
#include "show_object.h"

namespace game {

void levelmenu::describe(engine::Fields<levelmenu>& f) {
  f.field("leveltoload", &levelmenu::leveltoload)
      .field("leveltoRELOAD", &levelmenu::leveltoRELOAD)
      .field("pausemenu", &levelmenu::pausemenu);
  f.op("home", &levelmenu::home)
      .op("replay", &levelmenu::replay)
      .op("nextlevel", &levelmenu::nextlevel)
      .op("gameContinue", &levelmenu::gameContinue);
}

void levelmenu::update() {
  // A press while the time scale is 0 is ignored, so escape opens the pause menu but does not
  // close it.
  if (engine::Time::timeScale() == 0 || !engine::Input::getKeyDown("escape")) return;
  engine::Time::setTimeScale(0);
  AdvertisingService::current().showFullScreenAdvert();
  detail::show(pausemenu, true);
}

void levelmenu::gameContinue() {
  engine::Time::setTimeScale(1);
  detail::show(pausemenu, false);
}

void levelmenu::home() {
  AdvertisingService::current().showBanner();
  engine::Scenes::load(scenes::menu);
}

// Opens the level selection, not the level that follows the current one.
void levelmenu::nextlevel() {
  AdvertisingService::current().showBanner();
  engine::Scenes::load(scenes::levelSelect);
}

void levelmenu::replay() {
  AdvertisingService::current().showFullScreenAdvert();
  // Loading the active scene by its own index starts it afresh.
  engine::Scenes::load(engine::Scenes::activeIndex());
}

}  // namespace game
