/*
 * Sets the time scale to zero again on every update.
 */
#include "game/menus/time_stop.h"

#include "engine/core/time.h"

namespace game {

void Timestop::update() { engine::Time::setTimeScale(0); }

}  // namespace game
