/*
 * Adds the four collider types and the rigidbody to the engine's component registry, each under a
 * name equal to its class name; registerPhysicsComponents() must run before those names can be
 * looked up there.
 */
#include "engine/physics/physics_components.h"

#include "engine/core/registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

void registerPhysicsComponents() {
  registry().add<BoxCollider>("BoxCollider");
  registry().add<SphereCollider>("SphereCollider");
  registry().add<CapsuleCollider>("CapsuleCollider");
  registry().add<MeshCollider>("MeshCollider");
  registry().add<Rigidbody>("Rigidbody");
}

}  // namespace engine
