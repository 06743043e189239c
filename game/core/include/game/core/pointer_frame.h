#pragma once
// One frame's reading of the player's pointer for a battle controller: the primary button's
// changes, the ray from the main camera through the pointer, and whether the pointer or the first
// touch is over the interface. Read once in the update, so every decision of the frame sees the
// same reading.
#include <optional>
#include <string_view>

#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace game {

struct PointerFrame {
  engine::Vec2 position{0, 0};  // pixels from the bottom left
  bool pressed = false;         // the primary button (or a touch) went down this frame
  bool held = false;
  bool released = false;
  bool secondaryPressed = false;
  bool overInterface = false;   // the interface's own pointer test
  bool touching = false;        // at least one touch is present
  bool firstTouchOverInterface = false;
  bool hasHit = false;          // the ray met a collider; `hit` holds the first one
  engine::RaycastHit hit;

  static PointerFrame read();

  // Any interface element under the pointer, found by casting against all of them. Asked only
  // when a decision needs it: it walks the whole interface.
  bool overAnyElement() const;
  bool hitTagged(std::string_view tag) const;
};

// Any interface element at the screen point, found by casting against all of them.
bool anyInterfaceElementAt(engine::Vec2 screenPoint);

// The point of the battleground under the pointer, seen by the main camera; none when the ray
// meets nothing or something else first.
std::optional<engine::Vec3> pointedGround();

}  // namespace game
