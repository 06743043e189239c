#pragma once
// Keeps its object (the camera rig) over the battlefield: each frame its x and z are held between
// the positions of four marker objects. The height is never changed.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace game {

class CameraBorderRestrict : public engine::Component {
 public:
  engine::ObjectRef X1;  // its x is the smallest x
  engine::ObjectRef X2;  // the largest x
  engine::ObjectRef Z1;  // the smallest z
  engine::ObjectRef Z2;  // the largest z

  static void describe(engine::Fields<CameraBorderRestrict>& f);
  void update() override;
};

}  // namespace game
