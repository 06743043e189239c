#pragma once
// Registers NavAgent, NavSurface and NavObstacle with the component registry, so that scenes and
// templates can carry them. Call once at start-up.

namespace engine {

void registerNavComponents();

}  // namespace engine
