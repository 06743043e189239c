#pragma once
// One part of a castle (wall, tower, gate). Units lower its lives; at 0 it breaks into its fracture.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace game {

class Castle : public engine::Component {
 public:
  float lives = 0;
  float size = 0;               // added to a unit's castleStoppingDistance [m]
  engine::ObjectRef fracture;   // template of the broken part; may be empty

  void update() override;

  static void describe(engine::Fields<Castle>& f);
};

}  // namespace game
