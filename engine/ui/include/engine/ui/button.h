#pragma once
// A clickable element. A click (press and release over it) runs the onClick bindings from the scene,
// then the handlers added in code; press and release run their own bindings (hold-to-move arrows).
// An unusable button (not interactable, switched off, hidden, or under a group that forbids it)
// ignores clicks and presses; a release always follows a press that ran. Its state colour
// multiplies the colour of its object's graphic.
#include <functional>
#include <vector>

#include "engine/core/binding.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/ui/pointer_handler.h"

namespace engine::ui {

class Button : public Component, public PointerHandler {
 public:
  bool interactable = true;
  std::vector<Binding> onClick;
  std::vector<Binding> onPress;
  std::vector<Binding> onRelease;
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  static void describe(Fields<Button>& f);

  void addClickHandler(std::function<void()> handler);
  // A click as if by the pointer; nothing while the button is unusable.
  void click();
  bool usable() const;
  // The colour for the current state (disabled, pressed, highlighted or normal).
  Color stateColor() const;

  bool handlesPointer(PointerEventKind kind) const override { return kind != PointerEventKind::Drag; }
  void onPointerEnter(const PointerEvent&) override { hovered_ = true; }
  void onPointerExit(const PointerEvent&) override { hovered_ = false; }
  void onPointerDown(const PointerEvent&) override;
  void onPointerUp(const PointerEvent&) override;
  void onPointerClick(const PointerEvent&) override { click(); }

 private:
  std::vector<std::function<void()>> clickHandlers_;
  bool hovered_ = false;
  bool pressed_ = false;  // a press ran its bindings; its release is owed
};

}  // namespace engine::ui
