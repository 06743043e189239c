#pragma once
// Writes a slider's value into a text beside it, so the player sees what a setting is set to.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace game {

class SliderValueLabel : public engine::Component {
 public:
  engine::ObjectRef slider;  // the object carrying the slider
  int decimals = 0;          // [0, 3] digits after the point

  static void describe(engine::Fields<SliderValueLabel>& f);
  void lateUpdate() override;
};

}  // namespace game
