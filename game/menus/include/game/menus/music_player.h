#pragma once
// Keeps the music on: whatever switches its audio source off, it is on again the next frame. It
// keeps silent while the scene plays music of its own (SceneMusic) and starts again after it.
#include "engine/core/component.h"

namespace game {

class musicPlayer : public engine::Component {
 public:
  void update() override;

 private:
  bool silenced_ = false;  // stopped for a scene's music
};

}  // namespace game
