/*
 * Registers the navigation components with the engine's registry, each under the name it is to be
 * found by.
 */
#include "engine/nav/nav_components.h"

#include "engine/core/registry.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_obstacle.h"
#include "engine/nav/nav_surface.h"

namespace engine {

void registerNavComponents() {
  registry().add<NavAgent>("NavAgent");
  registry().add<NavSurface>("NavSurface");
  registry().add<NavObstacle>("NavObstacle");
}

}  // namespace engine
