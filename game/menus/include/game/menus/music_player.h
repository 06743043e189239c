#pragma once
// Keeps the music on: whatever switches its audio source off, it is on again the next frame.
#include "engine/core/component.h"

namespace game {

class musicPlayer : public engine::Component {
 public:
  void update() override;
};

}  // namespace game
