/*
 * Prints a slider's value as fixed-point text into the Text on the component's own object, once
 * per late update.
 */
#include "game/menus/slider_value_label.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/object.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace game {

void SliderValueLabel::describe(engine::Fields<SliderValueLabel>& f) {
  f.field("slider", &SliderValueLabel::slider).field("decimals", &SliderValueLabel::decimals);
}

void SliderValueLabel::lateUpdate() {
  const engine::Object* s = slider.get();
  const auto* control = s ? s->get<engine::ui::Slider>() : nullptr;
  auto* text = object().get<engine::ui::Text>();
  if (!control || !text) return;
  char buffer[32];
  // The clamp keeps the precision between 0 and 3: with decimals at 5, a value of 0.5 prints as
  // 0.500.
  std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 3), static_cast<double>(control->value()));
  if (text->text != buffer) text->text = buffer;
}

}  // namespace game
