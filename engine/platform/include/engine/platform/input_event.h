#pragma once
// One thing the player did, as the window read it: in pixels from the bottom-left corner, with the
// engine's key names and button numbers (0 left, 1 right, 2 middle). The window runner applies
// events to the input state and can write them down for a replay.
#include <string>

#include "engine/core/math.h"
#include "engine/input/input.h"

namespace engine {

struct InputEvent {
  enum class Kind { Press, Release, Move, Key, Touch, Scroll, Text };
  Kind kind = Kind::Move;
  Vec2 position{0, 0};  // Press, Release, Move, Touch
  int button = 0;       // Press, Release
  std::string key;      // Key: a normalised name ("space", "left shift")
  bool down = false;    // Key
  int touchId = 0;      // Touch: small numbers, reused once a finger lifts
  TouchPhase phase = TouchPhase::Began;
  float scroll = 0;  // Scroll: wheel steps, positive away from the player
  std::string text;  // Text: typed UTF-8
};

// Queues the event on the input state the way a replayed script does: a press or release moves
// the pointer first. Text is not input state: the caller hands it to the interface.
void applyInputEvent(const InputEvent& event, InputState& input);

}  // namespace engine
