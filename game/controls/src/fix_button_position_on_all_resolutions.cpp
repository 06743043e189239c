#include "game/controls/fix_button_position_on_all_resolutions.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/rect_layout.h"

namespace game {

std::optional<float> positionFixFor(float a, float initialPosition) {
  // Written for a button right of the centre; a left-hand one moves the other way.
  const float side = initialPosition >= 0 ? 1.0f : -1.0f;
  if (a > 1.6f && a <= 1.67f) return 0.0f;
  if (a > 1.67f && a <= 1.78f) return side * (a - 1.67f) * 3.4f;
  if (a >= 1.5f && a <= 1.6f) return -side * (1.67f - a) * 3.0f;
  if (a >= 1.3f && a < 1.5f) return -side * (1.67f - a) * 5.2f;
  return std::nullopt;
}

void fixButtonPositionOnAllResolutions::describe(engine::Fields<fixButtonPositionOnAllResolutions>& f) {
  f.field("positionFix", &fixButtonPositionOnAllResolutions::positionFix)
      .field("initialPosition", &fixButtonPositionOnAllResolutions::initialPosition);
}

// An interface element's x as placed is its layout's anchored x: its transform is written by the
// first layout pass, which comes after the starts.
void fixButtonPositionOnAllResolutions::start() {
  auto* layout = object().get<engine::ui::RectLayout>();
  engine::Vec3 local = object().localPosition();
  initialPosition = layout ? layout->anchoredPosition.x : local.x;
  const int height = engine::Screen::height();
  const float aspect = height > 0 ? static_cast<float>(engine::Screen::width()) / static_cast<float>(height) : 0.0f;
  if (const auto fix = positionFixFor(aspect, initialPosition)) positionFix = *fix;
  if (layout) {
    layout->anchoredPosition.x = initialPosition + positionFix;
    return;
  }
  local.x = initialPosition + positionFix;
  object().setLocalPosition(local);
}

}  // namespace game
