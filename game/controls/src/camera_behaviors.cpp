/*
 * Turns two input axes into an eased, bounded pan. Each update() reads the axes, moves the kept
 * speeds towards them, caps those speeds and only then steps the position, with panAxis() handling
 * x and z alike and the height left as it was.
 */
#include "game/controls/camera_behaviors.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/input/input.h"

namespace game {
namespace {

// One axis: step by the speed (backwards when inverted) and hold between the bounds, whose roles
// swap with the inversion.
float panAxis(float current, float speed, bool invert, float lowBound, float highBound) {
  const float next = invert ? current - speed : current + speed;
  // With inversion the low bound is the greater number: bounds 10 and -10, position 9.5 and speed
  // -1 give 10.5, held at 10.
  const float least = invert ? highBound : lowBound;
  const float greatest = invert ? lowBound : highBound;
  return std::min(std::max(next, least), greatest);
}

}  // namespace

void CameraBehaviors::describe(engine::Fields<CameraBehaviors>& f) {
  f.field("maxSpeed", &CameraBehaviors::maxSpeed)
      .field("breakSpeed", &CameraBehaviors::breakSpeed)
      .field("BoundTop", &CameraBehaviors::BoundTop)
      .field("BoundBottom", &CameraBehaviors::BoundBottom)
      .field("BoundLeft", &CameraBehaviors::BoundLeft)
      .field("BoundRight", &CameraBehaviors::BoundRight)
      .field("InvertX", &CameraBehaviors::InvertX)
      .field("InvertZ", &CameraBehaviors::InvertZ)
      .field("dest_speedX", &CameraBehaviors::dest_speedX)
      .field("dest_speedZ", &CameraBehaviors::dest_speedZ)
      .field("speedX", &CameraBehaviors::speedX)
      .field("speedZ", &CameraBehaviors::speedZ);
}

void CameraBehaviors::update() {
  dest_speedX = engine::Input::getAxis("Horizontal");
  dest_speedZ = engine::Input::getAxis("Vertical");
  // With breakSpeed 0.1 and the axis held at 1, the speed goes 0, 0.1, 0.19, 0.271; after release
  // it fades by a tenth each frame.
  speedX = engine::lerpf(speedX, dest_speedX, breakSpeed);
  speedZ = engine::lerpf(speedZ, dest_speedZ, breakSpeed);
  // Capping the stored speed makes the next frame ease from the capped value.
  speedX = engine::clampf(speedX, -maxSpeed, maxSpeed);
  speedZ = engine::clampf(speedZ, -maxSpeed, maxSpeed);
  const engine::Vec3 p = object().position();
  object().setPosition({panAxis(p.x, speedX, InvertX, BoundLeft, BoundRight), p.y,
                        panAxis(p.z, speedZ, InvertZ, BoundTop, BoundBottom)});
}

}  // namespace game
