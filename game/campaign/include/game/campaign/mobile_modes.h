#pragma once
// The touch-control modes shared between the player's army, the units and the touch layer
// ("Mobile"). They are class-wide and keep their values across battles within one run; the touch
// layer toggles them, the army and the units read them.
#include "engine/core/class_wide.h"

namespace game {

struct MobileModes {
  static inline engine::ClassWide<bool> camEnabled{true};
  static inline engine::ClassWide<bool> deployMode{true};         // a tap on the field deploys the chosen troop
  static inline engine::ClassWide<bool> selectionModeMove{false}; // in selection mode a tap sends the selected units
};

}  // namespace game
