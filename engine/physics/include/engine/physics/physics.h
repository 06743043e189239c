#pragma once
// Ray casts for game code, against the running PhysicsSystem.
//
// Rays ignore trigger colliders: a flying arrow is a trigger and must not catch the taps and
// clicks aimed at the ground or units behind it. Colliders of hidden objects and disabled
// colliders are ignored too. Colliders are where the latest physics phase placed them.
#include <limits>

#include "engine/core/math.h"

namespace engine {

class Object;

struct RaycastHit {
  // The hit collider's object. Keep an ObjectRef, not this pointer, across frames.
  Object* object = nullptr;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};  // unit surface normal at the point, on the side the ray came from
  float distance = 0;    // from the ray's origin to the point
};

struct Physics {
  static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

  // The nearest non-trigger collider that the ray meets within `maxDistance` (kUnlimited for no
  // limit). False, with `out` cleared, when nothing is hit, when no physics system runs, or for
  // a malformed ray (a zero or non-finite direction, a NaN or negative distance: logged).
  static bool raycast(const Ray& ray, float maxDistance, RaycastHit& out);
  static bool raycast(const Ray& ray, RaycastHit& out) { return raycast(ray, kUnlimited, out); }
  // Straight down (-y) from `from`.
  static bool raycastDown(const Vec3& from, float maxDistance, RaycastHit& out);
};

}  // namespace engine
