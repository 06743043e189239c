#pragma once
// Holds the game paused for as long as its object is shown and it is enabled.
#include "engine/core/component.h"

namespace game {

class Timestop : public engine::Component {
 public:
  void update() override;
};

}  // namespace game
