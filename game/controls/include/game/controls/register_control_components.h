#pragma once
// Registers every component of the battle camera and the touch layer. Call once at start-up,
// after the engine's and the campaign's components.
namespace game {
void registerControlComponents();
}
