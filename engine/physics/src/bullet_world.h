#pragma once
// The Bullet objects that make up one simulated world, in the order they must be built.
#include <btBulletDynamicsCommon.h>

#include "engine/physics/physics_system.h"

namespace engine {

struct BulletWorld {
  explicit BulletWorld(const PhysicsSettings& settings);

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
};

// Collision filter groups: who may pair in the broadphase.
namespace filter {
// Colliders without a body and kinematic bodies: they collide only with dynamic bodies.
inline constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
inline constexpr int kStaticMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
inline constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
inline constexpr int kDynamicMask = btBroadphaseProxy::AllFilter;
// Triggers never pair: their contacts are tested by hand, and rays skip them.
inline constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
inline constexpr int kNone = 0;
}  // namespace filter

}  // namespace engine
