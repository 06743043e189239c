/*
 * Turns its object about its own up axis by -speed degrees per second; at speed 90, a frame of 0.5
 * s turns it by -45 degrees.
 */
#include "game/online/simple_rotation.h"

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace game {

void SimpleRotation::describe(engine::Fields<SimpleRotation>& f) { f.field("speed", &SimpleRotation::speed); }

void SimpleRotation::update() {
  engine::Object& self = object();
  self.setLocalRotation(self.localRotation() * engine::angleAxis(-speed * engine::Time::deltaTime(), engine::kWorldUp));
}

}  // namespace game
