#include "engine/ui/button.h"

#include "engine/core/object.h"
#include "engine/ui/alpha_group.h"

namespace engine::ui {

void Button::describe(Fields<Button>& f) {
  f.field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .field("onPress", &Button::onPress)
      .field("onRelease", &Button::onRelease)
      .field("normalColor", &Button::normalColor)
      .field("highlightedColor", &Button::highlightedColor)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor);
}

void Button::addClickHandler(std::function<void()> handler) {
  if (handler) clickHandlers_.push_back(std::move(handler));
}

bool Button::usable() const { return active() && interactable && interactionAllowed(object()); }

void Button::click() {
  if (!usable()) return;
  // A binding or handler may remove the button (a scene loaded at once) or add handlers: copy
  // both lists first, and touch nothing of the button after the first call.
  const std::vector<Binding> bindings = onClick;
  const std::vector<std::function<void()>> handlers = clickHandlers_;
  invokeAll(bindings);
  for (const auto& handler : handlers) handler();
}

Color Button::stateColor() const {
  if (!usable()) return disabledColor;
  if (pressed_ && hovered_) return pressedColor;
  if (hovered_) return highlightedColor;
  return normalColor;
}

void Button::onPointerDown(const PointerEvent&) {
  if (!usable()) return;
  pressed_ = true;
  invokeAll(onPress);
}

void Button::onPointerUp(const PointerEvent&) {
  if (!pressed_) return;
  pressed_ = false;
  invokeAll(onRelease);
}

}  // namespace engine::ui
