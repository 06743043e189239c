/*
 * Turns queued input events into a per-frame snapshot and answers queries on it. The queue methods
 * only append; beginFrame() clears last frame's edges, ages the touches, then replays the queue in
 * order, so a query sees a new event only after the next beginFrame(). InputSystem makes that call
 * in the Input phase, and the Input accessors reach its state through the current engine, or a
 * fallback state when there is no input system. Virtual axes bypass the queue and take effect at
 * once.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"

namespace engine {
namespace {
// An engine without an input system reads "nothing pressed".
InputState& fallbackState() {
  // InputSystem::runPhase() advances only its own state, so button and key events queued into a
  // fallback state do not show up in its queries.
  if (Engine* e = Engine::currentOrNull()) return e->serviceOr<InputState>([] { return std::make_unique<InputState>(); });
  static InputState none;  // code running outside any engine
  return none;
}
InputSystem* running() {
  Engine* e = Engine::currentOrNull();
  return e ? e->system<InputSystem>() : nullptr;
}
bool validButton(int b) { return b >= 0 && b < 3; }
}  // namespace

// Lower-cases first and looks up aliases second, so the table's left column must be lower case:
// "LeftArrow" becomes "leftarrow", then "left". A name without an alias comes back merely
// lower-cased.
std::string normalizeKeyName(std::string_view name) {
  std::string s;
  // std::tolower is undefined for negative values other than EOF, which a signed char yields for
  // bytes above 127; hence the cast to unsigned char.
  for (char c : name) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<const char*, const char*> aliases[] = {
      {"leftarrow", "left"},     {"rightarrow", "right"}, {"uparrow", "up"},         {"downarrow", "down"},
      {"back", "escape"},        {"ac back", "escape"},   {"esc", "escape"},         {"enter", "return"},
      {"leftshift", "left shift"}, {"rightshift", "right shift"}, {"leftcontrol", "left ctrl"}, {"lctrl", "left ctrl"},
      {"spacebar", "space"},     {"alpha1", "1"},         {"alpha2", "2"},           {"alpha3", "3"},
  };
  for (const auto& [from, to] : aliases)
    if (s == from) return to;
  return s;
}

void InputState::queueMouseButton(int button, bool down) {
  queue_.push_back({Event::Kind::Button, button, down, {}, TouchPhase::Began, {}, 0});
}
void InputState::queuePointer(Vec2 position) { queue_.push_back({Event::Kind::Pointer, 0, false, {}, TouchPhase::Began, position, 0}); }
// The name is normalised here and again in the queries, so the key sets hold one spelling and
// beginFrame() can compare names directly.
void InputState::queueKey(std::string_view name, bool down) {
  queue_.push_back({Event::Kind::Key, 0, down, normalizeKeyName(name), TouchPhase::Began, {}, 0});
}
void InputState::queueTouch(int id, TouchPhase phase, Vec2 position) {
  queue_.push_back({Event::Kind::Touch, id, false, {}, phase, position, 0});
}
void InputState::queueScroll(float amount) { queue_.push_back({Event::Kind::Scroll, 0, false, {}, TouchPhase::Began, {}, amount}); }

void InputState::beginFrame() {
  // Edges and scroll last one frame; held buttons, held keys and the pointer carry over until an
  // event changes them.
  std::fill(std::begin(down_), std::end(down_), false);
  std::fill(std::begin(up_), std::end(up_), false);
  downKeys_.clear();
  upKeys_.clear();
  scroll_ = 0;
  // A touch that ended last frame was listed then; now it goes. Others rest until they move.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.delta = {0, 0};
  }
  // The primary id is given up only once its touch has left the list, a frame after it ended. A
  // finger that lands in the ending frame therefore does not take over the pointer, and fingers
  // already down are not promoted, since only a Began event claims the role.
  if (primaryTouch_ >= 0 && std::none_of(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == primaryTouch_; }))
    primaryTouch_ = -1;

  // Sets an edge only when the held state changes, so a repeated press gives no second edge. Down
  // and up within one frame set both edges and leave the button not held, so a quick click is
  // still seen.
  auto press = [&](int b, bool down) {
    if (!validButton(b)) return;
    if (down && !held_[b]) down_[b] = true;
    if (!down && held_[b]) up_[b] = true;
    held_[b] = down;
  };

  for (const Event& e : queue_) {
    switch (e.kind) {
      case Event::Kind::Button: press(e.code, e.down); break;
      case Event::Kind::Pointer: pointer_ = e.position; break;
      case Event::Kind::Key:
        if (e.down) {
          // Tested before the insert below: a repeated down event for a held key is not a new
          // press.
          if (!heldKeys_.count(e.name)) downKeys_.insert(e.name);
          heldKeys_.insert(e.name);
        } else if (heldKeys_.erase(e.name)) {
          upKeys_.insert(e.name);
        }
        break;
      case Event::Kind::Scroll: scroll_ += e.amount; break;
      case Event::Kind::Touch: {
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == e.code; });
        if (e.phase == TouchPhase::Began) {
          if (it == touches_.end()) touches_.push_back({e.code, e.position, {0, 0}, TouchPhase::Began});
          if (primaryTouch_ < 0) primaryTouch_ = e.code;
        } else if (it != touches_.end()) {
          // Must come before the position is overwritten. Moves add up: from (10, 10) through (14,
          // 10) to (14, 13) the frame's delta is (4, 3).
          it->delta += e.position - it->position;
          it->position = e.position;
          // Began and Ended in one frame stay visible as Ended; a move keeps Began.
          if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) it->phase = e.phase;
          else if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        }
        // The first touch is the primary button and moves the pointer.
        if (e.code == primaryTouch_) {
          pointer_ = e.position;
          if (e.phase == TouchPhase::Began) press(0, true);
          if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) press(0, false);
        }
        break;
      }
    }
  }
  queue_.clear();
}

// The range check comes first, so a button outside 0 to 2 reads as false without indexing the
// array.
bool InputState::mouseButton(int b) const { return validButton(b) && held_[b]; }
bool InputState::mouseButtonDown(int b) const { return validButton(b) && down_[b]; }
bool InputState::mouseButtonUp(int b) const { return validButton(b) && up_[b]; }
bool InputState::key(std::string_view name) const { return heldKeys_.count(normalizeKeyName(name)) > 0; }
bool InputState::keyDown(std::string_view name) const { return downKeys_.count(normalizeKeyName(name)) > 0; }
bool InputState::keyUp(std::string_view name) const { return upKeys_.count(normalizeKeyName(name)) > 0; }

// Axis names are matched case-sensitively, unlike key names. Two keys for the same direction count
// once and opposite ones cancel: "left" with "a" gives -1, "left" with "d" gives 0.
float InputState::axis(std::string_view name) const {
  if (auto it = virtualAxes_.find(std::string(name)); it != virtualAxes_.end() && it->second != 0) return it->second;
  auto keys = [&](const char* neg1, const char* neg2, const char* pos1, const char* pos2) {
    float v = 0;
    if (heldKeys_.count(pos1) || heldKeys_.count(pos2)) v += 1;
    if (heldKeys_.count(neg1) || heldKeys_.count(neg2)) v -= 1;
    return v;
  };
  if (name == "Horizontal") return keys("left", "a", "right", "d");
  if (name == "Vertical") return keys("down", "s", "up", "w");
  return 0;
}

// The value stays until it is set again, as beginFrame() leaves it alone; setting 0 hands the axis
// back to the keys.
void InputState::setVirtualAxis(std::string_view name, float value) { virtualAxes_[std::string(name)] = clampf(value, -1, 1); }

InputSystem* InputSystem::current() { return running(); }

void InputSystem::runPhase(FramePhase phase, Engine&) {
  if (phase == FramePhase::Input) state_.beginFrame();
}

const InputState& Input::state() { return mutableState(); }
InputState& Input::mutableState() {
  InputSystem* input = running();
  return input ? input->state() : fallbackState();
}

}  // namespace engine
