/*
 * Adds a collider to the physics system of its own world's engine and takes it out again; without
 * one, both do nothing.
 */
#include "engine/physics/collider.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_system.h"

namespace engine {

void Collider::created() {
  if (PhysicsSystem* physics = object().world().engine().system<PhysicsSystem>()) physics->addCollider(*this);
}

void Collider::removed() {
  if (PhysicsSystem* physics = object().world().engine().system<PhysicsSystem>()) physics->removeCollider(*this);
}

}  // namespace engine
