/*
 * Draws a sprite, or plain white when none is named, as one quad in the graphic's colour, cut down
 * to the fill amount.
 */
#include "engine/ui/image.h"

#include <cmath>

namespace engine::ui {
namespace {
// Data may bring any number; NaN fails every comparison, so test for it first.
float sanitizeFill(float amount) { return std::isnan(amount) ? 0.0f : clampf(amount, 0, 1); }
}  // namespace

void Image::describe(Fields<Image>& f) {
  describeGraphic(f);
  f.field("sprite", &Image::sprite).field("fillMethod", &Image::fillMethod).field("fillAmount", &Image::fillAmount_);
}

void Image::setFillAmount(float amount) { fillAmount_ = sanitizeFill(amount); }

void Image::draw(UiDrawList& list, const GraphicDraw& d) const {
  UiDrawItem item;
  item.kind = UiDrawKind::Quad;
  item.color = d.color;
  item.outline = d.outline;
  Rect shown = d.localRect;
  // Checked again here because loaded data writes the field directly, past the setter.
  const float fill = sanitizeFill(fillAmount_);
  if (fillMethod != FillMethod::None && fill <= 0) return;
  switch (fillMethod) {
    case FillMethod::None: break;
    // The quad and its texture range shrink together, so the sprite is cropped, not squeezed: 0.25
    // of a width of 200 draws 50 units.
    case FillMethod::Horizontal:
      shown.width *= fill;
      item.uv.z = fill;
      break;
    case FillMethod::Vertical:
      shown.height *= fill;
      item.uv.w = fill;
      break;
    // Keeps the full rectangle and passes the amount along with the item.
    case FillMethod::Radial:
      item.fill = UiFill::Radial;
      item.fillAmount = fill;
      break;
  }
  if (!d.mapping.corners(shown, item.corners)) return;
  list.add(item, sprite.empty() ? std::string_view("white") : std::string_view(sprite));
}

}  // namespace engine::ui
