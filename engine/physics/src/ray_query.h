#pragma once
// The nearest solid collider along a ray.
#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace engine {

// See Physics::raycast.
bool castRay(btCollisionWorld& world, const Ray& ray, float maxDistance, RaycastHit& out);

}  // namespace engine
