/*
 * Schedules its own object for destruction 0.8 seconds after the component starts.
 */
#include "game/menus/stone.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace game {
namespace {

constexpr double kLifetimeSeconds = 0.8;

}  // namespace

void stone::start() { object().world().destroyAfter(&object(), kLifetimeSeconds); }

}  // namespace game
