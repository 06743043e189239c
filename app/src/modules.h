#pragma once
// Every component type of the engine and the game, registered once per process.
namespace app {
void registerAllComponents();
}
