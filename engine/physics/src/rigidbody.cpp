/*
 * Stores what game code asks of a body until the physics scene collects it, and signs the
 * component in and out of the physics system. Without such a system, joining and leaving do
 * nothing.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/physics_system.h"

namespace engine {
namespace {
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void Rigidbody::describe(Fields<Rigidbody>& f) {
  f.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic);
}

void Rigidbody::setVelocity(const Vec3& velocity) {
  if (!finite(velocity)) {
    log::error("Rigidbody on '" + object().name() + "': ignored a velocity that is not finite");
    return;
  }
  velocity_ = velocity;
  // Tells the next sync to pass the velocity on to a dynamic body.
  velocityChanged_ = true;
}

void Rigidbody::addForce(const Vec3& force) {
  if (!finite(force)) {
    log::error("Rigidbody on '" + object().name() + "': ignored a force that is not finite");
    return;
  }
  // Forces add up until a step takes the sum, which is why a NaN is refused above: it would spoil
  // all the others.
  pendingForce_ += force;
}

void Rigidbody::created() {
  if (PhysicsSystem* physics = object().world().engine().system<PhysicsSystem>()) physics->addBody(*this);
}

void Rigidbody::removed() {
  if (PhysicsSystem* physics = object().world().engine().system<PhysicsSystem>()) physics->removeBody(*this);
}

}  // namespace engine
