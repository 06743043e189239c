#pragma once
// Beside the battle's touch joystick: negates both of its axes unless the preference "camera"
// holds 1 (the camera turned an odd number of quarters, camrotate), read afresh on every drag so a
// turn takes effect at the next one. The joystick itself shapes its output by its response curve.
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

class JoystickCorrection : public engine::Component {
 public:
  void created() override;
};

}  // namespace game
