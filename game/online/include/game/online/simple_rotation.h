#pragma once
// A constant spin about the object's own vertical axis (markers, pick-ups).
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

class SimpleRotation : public engine::Component {
 public:
  float speed = 0;  // degrees per second; the object turns by -speed about its own up axis

  void update() override;

  static void describe(engine::Fields<SimpleRotation>& f);
};

}  // namespace game
