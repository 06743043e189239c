/*
 * Static ray queries forwarded to the physics system that is current at the moment of the call;
 * with none, the hit is cleared and the answer is a miss.
 */
#include "engine/physics/physics.h"

#include "engine/core/log.h"
#include "engine/physics/physics_system.h"

namespace engine {

bool Physics::raycast(const Ray& ray, float maxDistance, RaycastHit& out) {
  PhysicsSystem* physics = PhysicsSystem::current();
  if (!physics) {
    out = {};
    // Static, so repeated calls without a system log the warning once.
    static bool reported = false;
    if (!reported) log::warning("raycast: no physics system runs; rays hit nothing");
    reported = true;
    return false;
  }
  return physics->raycast(ray, maxDistance, out);
}

bool Physics::raycastDown(const Vec3& from, float maxDistance, RaycastHit& out) {
  return raycast(Ray{from, -kWorldUp}, maxDistance, out);
}

}  // namespace engine
