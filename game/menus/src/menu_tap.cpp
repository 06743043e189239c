/*
 * Finds where the player tapped and which object lies there, for touch and mouse alike.
 */
#include "game/menus/menu_tap.h"

#include "engine/camera/camera.h"
#include "engine/input/input.h"

namespace game {

std::optional<engine::Vec2> tapPoint() {
  using engine::Input;
  // A tap counts when the first finger lifts, not when it lands. Touch is asked first, so one call
  // yields one point even if the mouse reports a release too.
  if (Input::touchCount() > 0 && Input::getTouch(0).phase == engine::TouchPhase::Ended) return Input::getTouch(0).position;
  if (Input::getMouseButtonUp(0)) return Input::mousePosition();
  return std::nullopt;
}

bool castTapRay(engine::Vec2 screenPoint, engine::Ray& ray, engine::RaycastHit& hit) {
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return false;
  // Written even when the cast then misses; without a main camera both outputs stay untouched.
  ray = camera->screenPointToRay(screenPoint);
  return engine::Physics::raycast(ray, engine::Physics::kUnlimited, hit);
}

}  // namespace game
