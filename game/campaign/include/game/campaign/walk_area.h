#pragma once
// The box in which units with nothing left to fight wander.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace game {

class WalkArea : public engine::Component {
 public:
  engine::Vec3 center{0, 0, 0};  // world position of the box's middle
  engine::Vec3 area{0, 0, 0};    // box size along x, y, z [m]

  static void describe(engine::Fields<WalkArea>& f) {
    f.field("center", &WalkArea::center).field("area", &WalkArea::area);
  }
};

}  // namespace game
