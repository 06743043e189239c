/*
 * Holds the parts of components and routines that need the world or engine: switching a component
 * on and off, starting routines and repeated calls, and ending a routine no component took over.
 * Work goes to the World of the component's object, while code with no component at hand uses
 * World::current().
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

namespace engine {

// The address is compared with the owner's list before anything is read through it, so a pointer
// to a freed component is not dereferenced. The serial tells apart a newer component at the same
// address.
bool componentAlive(const Object* owner, const Component* component, uint64_t serial) {
  if (!owner) return false;
  for (const auto& c : owner->components())
    if (c.get() == component) return !c->isRemoved() && c->serial() == serial;
  return false;
}

void Component::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  // Components that could not start must be checked again by the world.
  if (object_) object_->world().onStartGateChanged();
  if (!object_) {
    enabledChanged();
    return;
  }
  Engine::Scope scope(object_->world().engine());
  enabledChanged();
}

bool Component::active() const { return enabled_ && !removed_ && object_->shown(); }

void Component::startRoutine(Routine&& routine) {
  Routine::Handle h = routine.release();
  if (!h) return;
  // A routine that already ran to its end has nothing left to resume and is freed here; the world
  // adopts the rest.
  if (h.done()) {
    h.destroy();
    return;
  }
  object_->world().adoptRoutine(h, *this);
}

void Component::repeat(float delay, float interval, std::function<void()> fn) {
  object_->world().addRepeat(*this, delay, interval, std::move(fn));
}

Routine::~Routine() {
  if (!handle_) return;
  // Never handed to a component: nobody would end it, so it ends here.
  if (!handle_.done() && handle_.promise().waiting) World::current().cancelRoutine(handle_);
  else handle_.destroy();
}

void Routine::promise_type::unhandled_exception() {
  log::error("a routine ended with an exception");
}

namespace detail {
void scheduleWait(Routine::Handle h, WaitKind kind, double seconds) { World::current().scheduleWait(h, kind, seconds); }
}  // namespace detail

}  // namespace engine
