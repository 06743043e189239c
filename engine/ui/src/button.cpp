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
  // A binding may load another scene at once, which frees this button, and a handler may remove
  // it or add handlers: both run from copies taken before the first of them.
  const std::vector<std::function<void()>> handlers = clickHandlers_;
  invokeAll(onClick);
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
