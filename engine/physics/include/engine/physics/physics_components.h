#pragma once
// Registers BoxCollider, SphereCollider, CapsuleCollider, MeshCollider and Rigidbody with the
// component registry, so that scenes and templates can carry them. Call once at start-up.

namespace engine {

void registerPhysicsComponents();

}  // namespace engine
