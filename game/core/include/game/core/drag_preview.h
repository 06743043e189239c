#pragma once
// Deploying by dragging: a copy of the chosen troop's button follows the finger until it is let
// go over the field. The copy only shows the troop; it never acts as a button.
#include "engine/core/math.h"

namespace engine {
class Object;
class World;
}  // namespace engine

namespace game {

struct PointerFrame;

// A copy of `button` under `canvas`, keeping its world position, resized to `size`; its press
// handler is removed and its image is no target for the pointer, so it does not count as
// interface under the finger.
engine::Object* createDragPreview(engine::World& world, const engine::Object& button, engine::Object* canvas,
                                  engine::Vec2 size);

// Moves the preview to the pointer; its image is hidden while the first touch is over the interface.
void followPointer(engine::Object& preview, const PointerFrame& pointer);

}  // namespace game
