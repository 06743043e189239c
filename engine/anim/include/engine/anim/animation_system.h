#pragma once
// Advances every active animator of the engine's world at FramePhase::Animation, in game time.
#include "engine/core/system.h"

namespace engine {

class AnimationSystem : public System {
 public:
  // At time scale 0 nothing moves: states, normalised times and poses stand still, and flags
  // written meanwhile take effect at the first step with time.
  void runPhase(FramePhase phase, Engine& engine) override;
};

}  // namespace engine
