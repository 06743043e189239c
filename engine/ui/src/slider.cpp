/*
 * Keeps a slider's value within its bounds and shows it through the anchors of the fill and handle
 * parts. The setters and pointer input meet in apply, which fits the value, moves the parts and
 * then tells listeners if the value changed.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/rect_layout.h"

namespace engine::ui {
namespace {
// A NaN would slip through the comparisons in fitted and, being unequal to itself, count as a
// change each time.
bool rejectNaN(float v, const Slider& s, const char* what) {
  if (!std::isnan(v)) return false;
  log::error(std::string("Slider on '") + s.object().name() + "': " + what + " NaN ignored");
  return true;
}
}  // namespace

void Slider::describe(Fields<Slider>& f) {
  f.field("interactable", &Slider::interactable)
      .field("minValue", &Slider::min_)
      .field("maxValue", &Slider::max_)
      .field("value", &Slider::value_)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("vertical", &Slider::vertical)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .field("onValueChanged", &Slider::onValueChanged);
}

void Slider::created() {
  // Values from data are fitted quietly: loading is not a change.
  value_ = fitted(value_);
  placeParts();
}

float Slider::fitted(float v) const {
  // Rounding comes before the bounds, so a fractional bound wins: with maximum 2.5, 2.7 rounds to
  // 3 and ends at 2.5.
  if (wholeNumbers) v = std::round(v);
  // Not clampf: while code sets the bounds one by one the minimum may briefly exceed the maximum.
  return v < min_ ? min_ : (v > max_ ? max_ : v);
}

void Slider::apply(float v) {
  const float next = fitted(v);
  const bool changed = next != value_;
  value_ = next;
  // Needed even when the value is unchanged, because new bounds shift its relative position.
  placeParts();
  if (!changed) return;
  invokeAll(onValueChanged);
  // The loop runs over a copy, so a handler may add others without upsetting it; those are first
  // called at the next change.
  const std::vector<std::function<void(float)>> handlers = changeHandlers_;
  for (const auto& handler : handlers) handler(value_);
}

void Slider::setValue(float v) {
  if (!rejectNaN(v, *this, "value")) apply(v);
}

void Slider::setMinValue(float min) {
  if (rejectNaN(min, *this, "minimum")) return;
  min_ = min;
  apply(value_);
}

void Slider::setMaxValue(float max) {
  if (rejectNaN(max, *this, "maximum")) return;
  max_ = max;
  apply(value_);
}

// Equal or reversed bounds give 0 instead of a division by zero.
float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::addChangeHandler(std::function<void(float)> handler) {
  if (handler) changeHandlers_.push_back(std::move(handler));
}

bool Slider::usable() const { return active() && interactable && interactionAllowed(object()); }

void Slider::follow(Vec2 pointer) {
  if (!usable()) return;
  const RectLayout* layout = object().get<RectLayout>();
  if (!layout) return;
  const Rect r = layout->screenRect();
  const float length = vertical ? r.height : r.width;
  if (!(length > 0)) return;
  // A pointer at 150 on a slider starting at 100 and 200 long gives 0.25; with bounds 0 to 8 that
  // is 2.
  const float t = clampf(vertical ? (pointer.y - r.y) / length : (pointer.x - r.x) / length, 0, 1);
  setValue(min_ + (max_ - min_) * t);
}

// Only the anchors along the slider's axis are written. The fill reaches from 0 to t, while both
// handle anchors sit at t.
void Slider::placeParts() const {
  const float t = normalizedValue();
  const int axis = vertical ? 1 : 0;
  if (RectLayout* fill = fillRect ? fillRect->get<RectLayout>() : nullptr) {
    fill->anchorMin[axis] = 0;
    fill->anchorMax[axis] = t;
  }
  if (RectLayout* handle = handleRect ? handleRect->get<RectLayout>() : nullptr) {
    handle->anchorMin[axis] = t;
    handle->anchorMax[axis] = t;
  }
}

}  // namespace engine::ui
