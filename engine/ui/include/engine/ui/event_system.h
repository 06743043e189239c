#pragma once
// Pointer events on the interface. Each frame, at the interface-event phase, it lays out the
// canvases, finds the element under the pointer (the topmost ray target on a shown screen canvas)
// and sends, in this order: exits and enters, press, drag (when the pointer moved while pressed),
// release, click. A touch is the primary button (the input state folds it in); a lifted touch also
// leaves the elements it was over. It also gives typed text to the focused input field.
//
// Ray targets: the enabled first graphic of an object with raycastTarget set, under no alpha group
// that stops ray casts. World canvases are never hit.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_handler.h"

namespace engine::ui {

class InputField;
class LayoutPass;

class EventSystem : public System {
 public:
  EventSystem();
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  static EventSystem* current();
  void runPhase(FramePhase phase, Engine& engine) override;

  // ---- is the pointer over the interface?
  // The element under the pointer at this frame's interface events; null when none.
  Object* hovered() const { return hovered_.get(); }
  bool isPointerOverInterface() const { return hovered() != nullptr; }
  // The same for the touch with this id, at its position this frame; false when there is no such touch.
  bool isPointerOverInterface(int touchId) const;
  // Every ray target under a screen point, topmost first, as laid out at this frame's interface events.
  std::vector<Object*> raycastAll(Vec2 screenPoint) const;

  // ---- keyboard focus
  InputField* focused() const;
  void focus(InputField* field);
  // True while a field takes typed text: the window layer starts and stops text entry by it.
  bool textEntryActive() const { return focused() != nullptr; }

 private:
  Object* topmostAt(Vec2 p) const;
  void updateHover(Object* hit, const PointerEvent& e);
  void press(Object* hit, PointerEvent& e);
  void drag(PointerEvent& e);
  void release(Object* hit, const PointerEvent& e);
  void deliverTyping();
  void deliver(Object* target, PointerEventKind kind, const PointerEvent& e);
  Object* nearestTaker(Object* from, PointerEventKind kind);

  std::unique_ptr<LayoutPass> layout_;
  // What may take ray casts, bottom to top, as laid out at this frame's interface events.
  struct RayTarget {
    ObjectRef object;
    Ref<Graphic> graphic;
    Vec2 corners[4];
    bool takesRays() const {
      const Graphic* g = graphic.get();
      return g && g->raycastTarget && g->active();
    }
  };
  std::vector<RayTarget> targets_;
  ObjectRef hovered_;
  std::vector<ObjectRef> hoverChain_;  // the hovered element and its ancestors, innermost first
  std::vector<ObjectRef> nextChain_;
  std::vector<Ref<Component>> handlers_;
  bool pressing_ = false;
  ObjectRef pressTarget_, clickTarget_, dragTarget_;
  Vec2 pressPosition_{0, 0};
  Vec2 lastDragPosition_{0, 0};
  Vec2 lastPointer_{0, 0};
  bool pointerGone_ = false;  // a lifted touch hovers nothing until the pointer moves again
  Ref<InputField> focused_;
  std::string typed_;
};

}  // namespace engine::ui
