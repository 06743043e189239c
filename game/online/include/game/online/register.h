#pragma once
// Registers every component of the online battle with the component registry. Call once at
// start-up, after the engine's components.
namespace game {
void registerOnlineComponents();
}
