#include "game/campaign/castle.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace game {

void Castle::describe(engine::Fields<Castle>& f) {
  f.field("lives", &Castle::lives).field("size", &Castle::size).field("fracture", &Castle::fracture);
}

void Castle::update() {
  if (lives > 0) return;
  lives = 0;
  engine::Object& part = object();
  if (fracture) {
    // The gate and part "1" are modelled with their fracture already facing the right way.
    const bool unturned = part.name() == "Castle gate" || part.name() == "1";
    const engine::Quat rotation = unturned ? engine::identityRotation()
                                           : engine::angleAxis(engine::toEuler(part.rotation()).y, engine::kWorldUp);
    part.world().instantiate(*fracture, part.position(), rotation);
  }
  part.world().destroy(&part);
}

}  // namespace game
