/*
 * Draws a string inside the element's rectangle, at a font size converted from canvas units to
 * pixels.
 */
#include "engine/ui/text.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine::ui {

void Text::describe(Fields<Text>& f) {
  describeGraphic(f);
  f.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment)
      .field("wrap", &Text::wrap);
}

void Text::created() {
  if (!(fontSize > 0)) log::error("Text on '" + object().name() + "': fontSize must be positive; it draws nothing");
}

void Text::draw(UiDrawList& list, const GraphicDraw& d) const {
  // The negated comparison also turns away a NaN size.
  if (text.empty() || !(fontSize > 0)) return;
  UiDrawItem item;
  item.kind = UiDrawKind::Text;
  item.color = d.color;
  item.outline = d.outline;
  // A size of 20 at 1.5 pixels per unit is drawn at 30 pixels.
  item.fontSize = fontSize * d.pixelsPerUnit;
  item.alignment = alignment;
  item.wrap = wrap;
  if (!d.mapping.corners(d.localRect, item.corners)) return;
  list.add(item, text);
}

}  // namespace engine::ui
