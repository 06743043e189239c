#pragma once
// Menus are three-dimensional objects: a tap becomes a ray from the main camera, and the object
// the ray meets first is the button tapped.
#include <optional>

#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace game {

// Where a tap ended this frame: the first touch when it has just ended, else the pointer when the
// primary mouse button went up. Nothing when neither happened.
[[nodiscard]] std::optional<engine::Vec2> tapPoint();

// Casts `ray` from the main camera through `screenPoint`, unlimited in length, into `hit`. False
// when there is no main camera or the ray meets nothing.
bool castTapRay(engine::Vec2 screenPoint, engine::Ray& ray, engine::RaycastHit& hit);

}  // namespace game
