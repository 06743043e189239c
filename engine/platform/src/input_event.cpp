/*
 * Turns one recorded or live event into the matching queue calls on the input state.
 */
#include "engine/platform/input_event.h"

namespace engine {

void applyInputEvent(const InputEvent& e, InputState& input) {
  switch (e.kind) {
    case InputEvent::Kind::Press:
    case InputEvent::Kind::Release:
      // The position is queued before the button, so the click counts where it happened and not
      // where the pointer was last.
      input.queuePointer(e.position);
      input.queueMouseButton(e.button, e.kind == InputEvent::Kind::Press);
      break;
    case InputEvent::Kind::Move:
      input.queuePointer(e.position);
      break;
    case InputEvent::Kind::Key:
      input.queueKey(e.key, e.down);
      break;
    case InputEvent::Kind::Touch:
      input.queueTouch(e.touchId, e.phase, e.position);
      break;
    case InputEvent::Kind::Scroll:
      input.queueScroll(e.scroll);
      break;
    case InputEvent::Kind::Text:
      break;
  }
}

}  // namespace engine
