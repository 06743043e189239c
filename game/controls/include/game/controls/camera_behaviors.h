#pragma once
// Pans its object over the ground from the "Horizontal" and "Vertical" input axes (arrow keys or
// the touch joystick), easing towards the wanted speed and holding the position inside bounds.
// Speeds are world units per frame, not per second.
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

class CameraBehaviors : public engine::Component {
 public:
  float maxSpeed = 1.0f;     // [units/frame, >= 0]
  float breakSpeed = 0.1f;   // share of the way to the wanted speed covered each frame [0, 1]
  float BoundTop = 0;        // least z (greatest with InvertZ) [world units]
  float BoundBottom = 0;     // greatest z (least with InvertZ)
  float BoundLeft = 0;       // least x (greatest with InvertX)
  float BoundRight = 0;      // greatest x (least with InvertX)
  bool InvertX = false;
  bool InvertZ = false;
  float dest_speedX = 0;     // wanted speeds, from the axes
  float dest_speedZ = 0;
  float speedX = 0;          // current speeds [units/frame]
  float speedZ = 0;

  static void describe(engine::Fields<CameraBehaviors>& f);
  void update() override;
};

}  // namespace game
