/*
 * Finds what has newly entered each trigger after a step and tells the components on both objects.
 * The search narrows from overlapping bounds to an exact shape test, then compares the ids inside
 * with those of the previous step, kept in each collider's record. Delivery is a separate pass
 * over object references, because handlers may remove objects or components.
 */
#include "trigger_contacts.h"

#include <algorithm>
#include <utility>

#include "engine/core/object.h"

namespace engine {
namespace {

// Everything whose bounds overlap the trigger's.
struct Overlaps : btBroadphaseAabbCallback {
  std::vector<std::pair<Target*, btCollisionObject*>> found;
  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (auto* target = static_cast<Target*>(object->getUserPointer())) found.emplace_back(target, object);
    return true;
  }
};

struct Penetration : btCollisionWorld::ContactResultCallback {
  bool inside = false;
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // Bullet may also report points where shapes are merely close; a negative distance means they
    // really overlap.
    if (point.getDistance() < 0) inside = true;
    return 0;
  }
};

void notify(const ObjectRef& receiver, const ObjectRef& other) {
  Object* to = receiver.get();
  Object* with = other.get();
  if (!to || !with || !to->shown() || !with->shown()) return;
  // Copied before the first call, since a handler may change the object's component list. Each
  // serial goes along for the check that its component is still alive.
  std::vector<std::pair<Component*, uint64_t>> listeners;
  for (const auto& c : to->components())
    if (!c->isRemoved()) listeners.emplace_back(c.get(), c->serial());
  for (auto [component, serial] : listeners) {
    // A handler may remove either object or later components.
    to = receiver.get();
    with = other.get();
    if (!to || !with) return;
    if (componentAlive(to, component, serial)) component->onTriggerEnter(*with);
  }
}

}  // namespace

void findContactBegins(btCollisionWorld& world, const std::vector<std::unique_ptr<ObjectRecord>>& records,
                       std::vector<ContactBegin>& out) {
  std::vector<uint64_t> touching;
  for (const auto& record : records)
    for (const auto& collider : record->colliders) {
      if (!collider->standalone || !collider->trigger) continue;
      btCollisionObject& trigger = *collider->standalone;
      const btBroadphaseProxy& bounds = *trigger.getBroadphaseHandle();
      Overlaps overlaps;
      world.getBroadphase()->aabbTest(bounds.m_aabbMin, bounds.m_aabbMax, overlaps);
      // Fixes the order of reports by joining order and leaves touching sorted, as the binary
      // search needs.
      std::sort(overlaps.found.begin(), overlaps.found.end(),
                [](const auto& a, const auto& b) { return a.first->id < b.first->id; });
      touching.clear();
      for (auto [other, object] : overlaps.found) {
        // An object's own body and colliders never set off its triggers.
        if (other->record == record.get() || !other->touchable) continue;
        // A pair of triggers is the business of the one that joined first.
        if (other->trigger && other->id < collider->target.id) continue;
        Penetration test;
        world.contactPairTest(&trigger, object, test);
        if (!test.inside) continue;
        touching.push_back(other->id);
        // Only ids absent at the last step count as new: with 4 and 9 inside before and 4 and 12
        // now, just 12 is reported.
        if (!std::binary_search(collider->touching.begin(), collider->touching.end(), other->id))
          out.push_back({ObjectRef(record->object), ObjectRef(other->record->object)});
      }
      // Whatever has left drops out here, so its next entry is reported again.
      collider->touching = touching;
    }
}

void deliverContactBegins(const std::vector<ContactBegin>& begins) {
  for (const ContactBegin& begin : begins) {
    // Both sides hear of it, so a pair of triggers, found only once, still notifies each object.
    notify(begin.trigger, begin.other);
    notify(begin.other, begin.trigger);
  }
}

}  // namespace engine
