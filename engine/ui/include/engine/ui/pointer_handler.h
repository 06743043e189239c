#pragma once
// Pointer events on interface objects, for components that want them:
//   class buttonStats : public engine::Component, public engine::ui::PointerHandler { ... };
// The event system sends enter and exit to every object the pointer comes into or leaves (an element
// and all its ancestors: moving onto a child does not leave the parent). Press, click and drag go to
// the nearest object, from the element under the pointer upwards, with an active component that
// takes them (handlesPointer); release goes to the object that took the press.
#include "engine/core/math.h"

namespace engine::ui {

enum class PointerEventKind : uint8_t { Enter, Exit, Down, Up, Click, Drag };

struct PointerEvent {
  Vec2 position{0, 0};       // pixels from the bottom-left
  Vec2 delta{0, 0};          // drag: movement since the previous drag event, or since the press
  Vec2 pressPosition{0, 0};  // where the current press began
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerEnter(const PointerEvent&) {}
  virtual void onPointerExit(const PointerEvent&) {}
  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  virtual void onPointerClick(const PointerEvent&) {}
  virtual void onPointerDrag(const PointerEvent&) {}
  // Which events this component takes; the others pass on to objects further up.
  virtual bool handlesPointer(PointerEventKind) const { return true; }
};

}  // namespace engine::ui
