#pragma once
// The input state of one frame: mouse, keys, touches and named axes. Sources (the window's event
// pump, a replayed script) queue events; the input system applies them at the start of each frame,
// so every component sees the same snapshot.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/system.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int id = 0;
  Vec2 position{0, 0};  // pixels from the bottom-left corner
  Vec2 delta{0, 0};
  TouchPhase phase = TouchPhase::Began;
};

// Key names are lower case: "a", "space", "escape", "left", "return", "left shift". The device's
// back button arrives as "escape".
std::string normalizeKeyName(std::string_view name);

class InputState {
 public:
  // ---- sources queue events between frames
  void queueMouseButton(int button, bool down);
  void queuePointer(Vec2 position);
  void queueKey(std::string_view name, bool down);
  void queueTouch(int id, TouchPhase phase, Vec2 position);
  void queueScroll(float amount);

  // Applies the queued events: this frame's edges, held state, touches.
  void beginFrame();

  // ---- queries
  Vec2 pointer() const { return pointer_; }
  bool mouseButton(int button) const;      // held
  bool mouseButtonDown(int button) const;  // went down this frame
  bool mouseButtonUp(int button) const;    // went up this frame
  bool key(std::string_view name) const;
  bool keyDown(std::string_view name) const;
  bool keyUp(std::string_view name) const;
  bool anyKeyHeld() const { return !heldKeys_.empty(); }
  float scroll() const { return scroll_; }
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // "Horizontal" and "Vertical" from the arrow keys and WASD, or a virtual axis set by an on-screen
  // control (which wins while it is non-zero).
  float axis(std::string_view name) const;
  void setVirtualAxis(std::string_view name, float value);

 private:
  struct Event {
    enum class Kind { Button, Pointer, Key, Touch, Scroll } kind;
    int code = 0;
    bool down = false;
    std::string name;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0, 0};
    float amount = 0;
  };

  std::vector<Event> queue_;
  Vec2 pointer_{0, 0};
  bool held_[3] = {false, false, false};
  bool down_[3] = {false, false, false};
  bool up_[3] = {false, false, false};
  std::unordered_set<std::string> heldKeys_, downKeys_, upKeys_;
  std::vector<Touch> touches_;
  int primaryTouch_ = -1;
  float scroll_ = 0;
  std::unordered_map<std::string, float> virtualAxes_;
};

// Runs the frame's input snapshot.
class InputSystem : public System {
 public:
  void runPhase(FramePhase phase, Engine& engine) override;
  InputState& state() { return state_; }
  static InputSystem* current();  // the running engine's

 private:
  InputState state_;
};

// Game code reads input here.
struct Input {
  static const InputState& state();
  static InputState& mutableState();
  static Vec2 mousePosition() { return state().pointer(); }
  static bool getMouseButton(int b) { return state().mouseButton(b); }
  static bool getMouseButtonDown(int b) { return state().mouseButtonDown(b); }
  static bool getMouseButtonUp(int b) { return state().mouseButtonUp(b); }
  static bool getKey(std::string_view k) { return state().key(k); }
  static bool getKeyDown(std::string_view k) { return state().keyDown(k); }
  static bool getKeyUp(std::string_view k) { return state().keyUp(k); }
  static float getAxis(std::string_view name) { return state().axis(name); }
  static int touchCount() { return state().touchCount(); }
  static const Touch& getTouch(int i) { return state().touches()[static_cast<size_t>(i)]; }
  static float scroll() { return state().scroll(); }
};

}  // namespace engine
