/*
 * Hands its own object to the world for destruction after `lifetime`, once started.
 */
#include "game/campaign/delete_particles.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace game {

void DeleteParticles::start() { object().world().destroyAfter(&object(), lifetime); }

}  // namespace game
