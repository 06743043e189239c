#pragma once
// What the unit shop shows beyond its own texts: a lock on every troop type still locked, and an
// answer when the selected type is locked and the gems do not cover it (the unlock button itself
// cannot be pressed then). Reads the shop's buttons and the stored unlocks; changes neither.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace game {

class ShopLooks : public engine::Component {
 public:
  engine::ObjectRef buttons;      // the panel the shop puts its troop buttons under (named 0, 1, ...)
  engine::ObjectRef unlockLabel;  // the text of the unlock button
  engine::ObjectRef notEnoughGems;  // shown while that text reads "Locked"

  static void describe(engine::Fields<ShopLooks>& f);
  void lateUpdate() override;
};

}  // namespace game
