#pragma once
// Registers every component of the menus, the level map and the music, once per process.
namespace game {
void registerMenuComponents();
}
