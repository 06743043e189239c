#pragma once
// Registers every component type of the interface module; call once at start-up, before scenes load.
namespace engine {
void registerUiComponents();
}
