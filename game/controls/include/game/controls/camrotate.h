#pragma once
// The camera-turn button: turns the main camera a quarter about the vertical line through the
// point it looks at, so the view keeps the field and only comes from another side, and keeps
// the preference "camera" at 1 while the quarter turns are even in number, 0 while odd, so that
// the touch joystick can follow the view (JoystickCorrection).
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

class camrotate : public engine::Component {
 public:
  static void describe(engine::Fields<camrotate>& f);
  void start() override;

  void camrotation();
};

}  // namespace game
