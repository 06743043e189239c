#pragma once
// One destructible segment of an online castle: an element of CastleMultiplayer::castleParts.
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace game {

struct CastlePart {
  engine::ObjectRef castlePart;  // a direct child of the castle object
  engine::ObjectRef fractured;   // template that replaces it when destroyed
  float strength = 0;
  bool destroyed = false;

  static void describe(engine::Fields<CastlePart>& f) {
    f.field("castlePart", &CastlePart::castlePart)
        .field("fractured", &CastlePart::fractured)
        .field("strength", &CastlePart::strength)
        .field("destroyed", &CastlePart::destroyed);
  }
};

}  // namespace game
