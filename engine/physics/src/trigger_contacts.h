#pragma once
// Trigger contacts: which colliders each trigger touches after a step, and the contacts that
// began. A contact begins when a trigger and a collider of another object interpenetrate
// (Bullet's closest-point test gives a negative distance) after a step in which they did not.
// Cached contact manifolds report leaving late and bounding boxes count far too much as inside,
// so neither decides.
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/handle.h"
#include "physics_records.h"

namespace engine {

struct ContactBegin {
  ObjectRef trigger;
  ObjectRef other;
};

// Updates every trigger's touching list and appends the contacts that began, in the order the
// triggers joined and, for each, by the other collider's joining order. A pair of triggers counts
// once.
void findContactBegins(btCollisionWorld& world, const std::vector<std::unique_ptr<ObjectRecord>>& records,
                       std::vector<ContactBegin>& out);

// Calls onTriggerEnter on every component of the trigger's object, then of the other object,
// skipping a begin once either object is gone or hidden.
void deliverContactBegins(const std::vector<ContactBegin>& begins);

}  // namespace engine
