#include "game/menus/splash_spinner.h"

#include "engine/core/object.h"

namespace game {
namespace {

constexpr float kDegreesPerFrame = 5;

}  // namespace

void SplashScreen1::describe(engine::Fields<SplashScreen1>& f) {
  f.field("loadingspinner", &SplashScreen1::loadingspinner);
}

void SplashScreen1::update() {
  engine::Object* spinner = loadingspinner.get();
  if (!spinner) return;
  // About its own z axis: a turn applied on the local side.
  spinner->setLocalRotation(spinner->localRotation() * engine::angleAxis(kDegreesPerFrame, engine::kWorldForward));
}

}  // namespace game
