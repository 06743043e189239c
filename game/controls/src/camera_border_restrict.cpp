#include "game/controls/camera_border_restrict.h"

#include "engine/core/object.h"

namespace game {

void CameraBorderRestrict::describe(engine::Fields<CameraBorderRestrict>& f) {
  f.field("X1", &CameraBorderRestrict::X1)
      .field("X2", &CameraBorderRestrict::X2)
      .field("Z1", &CameraBorderRestrict::Z1)
      .field("Z2", &CameraBorderRestrict::Z2);
}

// The tests run in order on the corrected position, so with crossed markers the last one wins.
// A missing marker leaves its side open.
void CameraBorderRestrict::update() {
  engine::Vec3 p = object().position();
  if (X1 && p.x <= X1->position().x) p.x = X1->position().x;
  if (X2 && p.x >= X2->position().x) p.x = X2->position().x;
  if (Z1 && p.z <= Z1->position().z) p.z = Z1->position().z;
  if (Z2 && p.z >= Z2->position().z) p.z = Z2->position().z;
  if (p != object().position()) object().setPosition(p);
}

}  // namespace game
