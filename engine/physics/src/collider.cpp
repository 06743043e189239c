#include "engine/physics/collider.h"

#include "engine/physics/physics_system.h"

namespace engine {

void Collider::created() {
  if (PhysicsSystem* physics = PhysicsSystem::current()) physics->addCollider(*this);
}

void Collider::removed() {
  if (PhysicsSystem* physics = PhysicsSystem::current()) physics->removeCollider(*this);
}

}  // namespace engine
