#pragma once
// Steps every active particle system of the engine's world at FramePhase::Animation, in game
// time: at time scale 0 particles neither move, age nor emit.
#include "engine/core/system.h"

namespace engine {

class EffectsSystem : public System {
 public:
  void runPhase(FramePhase phase, Engine& engine) override;
};

}  // namespace engine
