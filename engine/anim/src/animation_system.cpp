#include "engine/anim/animation_system.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"

namespace engine {

void AnimationSystem::runPhase(FramePhase phase, Engine& engine) {
  if (phase != FramePhase::Animation) return;
  const float seconds = engine.clock().deltaTime;
  if (seconds <= 0) return;
  const World& world = engine.world();
  // A step runs no game code, so the list cannot change under the loop.
  for (Animator* a : Animator::live())
    if (&a->object().world() == &world && a->active()) a->advance(seconds);
}

}  // namespace engine
