/*
 * Turns a pointer position into a stick deflection, shapes and filters it, and writes the result
 * to two virtual input axes. Following and centring both end in the same publishing step, so the
 * stored output matches what was last written. Drawing reads only the raw deflection, so curve and
 * filters never move the handle.
 */
#include "engine/touch/touch_joystick.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/rect_layout.h"

namespace engine {

void TouchJoystick::describe(Fields<TouchJoystick>& f) {
  describeGraphic(f);
  f.field("horizontalAxis", &TouchJoystick::horizontalAxis)
      .field("verticalAxis", &TouchJoystick::verticalAxis)
      .field("responseCurve", &TouchJoystick::responseCurve)
      .field("sprite", &TouchJoystick::sprite)
      .field("handleSprite", &TouchJoystick::handleSprite)
      .field("handleColor", &TouchJoystick::handleColor)
      .field("handleSize", &TouchJoystick::handleSize);
}

// A stick that goes away while held must not leave the camera drifting.
void TouchJoystick::removed() {
  // Both are tested because a filter can give output at zero deflection; a stick at rest leaves
  // the axes untouched.
  if (deflection_ != Vec2(0, 0) || output_ != Vec2(0, 0)) centre();
}

void TouchJoystick::addOutputFilter(std::function<void(Vec2&)> filter) { filters_.push_back(std::move(filter)); }

void TouchJoystick::follow(Vec2 pointer) {
  const auto* layout = object().get<ui::RectLayout>();
  if (!layout) return;
  const ui::Rect rect = layout->screenRect();
  const float radius = std::min(rect.width, rect.height) * 0.5f;
  // Written as a negation so that NaN is refused along with an empty rectangle, before the
  // division.
  if (!(radius > 0)) return;
  Vec2 d = (pointer - rect.center()) / radius;
  // Limits the stick to a circle: an offset of (30, 40) at radius 25 gives (1.2, 1.6), length 2,
  // hence (0.6, 0.8).
  if (const float length = glm::length(d); length > 1) d /= length;
  deflection_ = d;
  Vec2 out{shapeAxis(d.x, responseCurve), shapeAxis(d.y, responseCurve)};
  // Filters run in the order added, each changing the previous one's result, which is not clamped
  // afterwards.
  for (const auto& filter : filters_) filter(out);
  publish(out);
}

// Released: exactly 0, whatever the curve gives at 0, so nothing keeps moving.
void TouchJoystick::centre() {
  deflection_ = {0, 0};
  publish({0, 0});
}

void TouchJoystick::publish(Vec2 values) {
  output_ = values;
  InputState& input = Input::mutableState();
  input.setVirtualAxis(horizontalAxis, values.x);
  input.setVirtualAxis(verticalAxis, values.y);
}

void TouchJoystick::draw(ui::UiDrawList& list, const ui::GraphicDraw& d) const {
  ui::UiDrawItem base;
  base.color = d.color;
  base.outline = d.outline;
  if (!d.mapping.corners(d.localRect, base.corners)) return;
  list.add(base, sprite.empty() ? std::string_view("white") : std::string_view(sprite));
  if (d.outline) return;

  const float side = std::min(d.localRect.width, d.localRect.height);
  const float size = side * clampf(handleSize, 0, 1);
  // With side 200 and handle size 100 the centre travels at most 50, keeping the handle inside the
  // rectangle.
  const Vec2 centre = d.localRect.center() + deflection_ * ((side - size) * 0.5f);
  ui::UiDrawItem handle;
  handle.color = {handleColor.r, handleColor.g, handleColor.b, handleColor.a * d.color.a};
  const ui::Rect handleRect{centre.x - size * 0.5f, centre.y - size * 0.5f, size, size};
  if (!d.mapping.corners(handleRect, handle.corners)) return;
  list.add(handle, handleSprite.empty() ? std::string_view("white") : std::string_view(handleSprite));
}

}  // namespace engine
