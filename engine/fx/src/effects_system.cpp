#include "engine/fx/effects_system.h"

#include "engine/core/engine.h"
#include "engine/fx/particle_system.h"

namespace engine {

void EffectsSystem::runPhase(FramePhase phase, Engine& engine) {
  if (phase != FramePhase::Animation) return;
  const float seconds = engine.clock().deltaTime;
  if (seconds <= 0) return;
  const World& world = engine.world();
  // A step runs no game code, so the list cannot change under the loop.
  for (ParticleSystem* p : ParticleSystem::live())
    if (&p->object().world() == &world && p->active()) p->simulate(seconds);
}

}  // namespace engine
