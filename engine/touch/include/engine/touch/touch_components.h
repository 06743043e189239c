#pragma once
// Registers every component type of the touch-control module; call once at start-up, before scenes
// load.
namespace engine {
void registerTouchComponents();
}
