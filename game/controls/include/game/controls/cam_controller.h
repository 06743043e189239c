#pragma once
// The campaign camera's settings, shared by the whole game. The settings menu sets them from the
// preference store when it starts and whenever a camera slider moves; they start at 0.
#include "engine/core/class_wide.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

class CamController : public engine::Component {
 public:
  static inline engine::ClassWide<float> movespeed{0};         // the camera arrow buttons [units/s]
  // Stored and shown by the settings menu; no battle behaviour reads them.
  static inline engine::ClassWide<float> zoomSpeed{0};
  static inline engine::ClassWide<float> mouseSensitivity{0};
  static inline engine::ClassWide<float> clampAngle{0};

  static void describe(engine::Fields<CamController>& f);
};

}  // namespace game
