#pragma once
// One deployable troop type of a player's army. Its index in the controller's troop list is the
// troop type's number everywhere: deploy buttons, the shop, the "unit" keys.
#include <string>

#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace game {

struct Troop {
  engine::ObjectRef deployableTroops;  // unit template; it or its first child carries a Character
  int troopCosts = 0;                  // gold per unit
  std::string buttonImage;             // picture of the deploy button
  engine::ObjectRef button;            // this battle's deploy button; empty when it got none

  static void describe(engine::Fields<Troop>& f) {
    f.field("deployableTroops", &Troop::deployableTroops)
        .field("troopCosts", &Troop::troopCosts)
        .field("buttonImage", &Troop::buttonImage)
        .field("button", &Troop::button);
  }
};

}  // namespace game
