/*
 * Draws a texture, chosen by name, as one quad over the element's rectangle.
 */
#include "engine/ui/raw_image.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine::ui {

void RawImage::describe(Fields<RawImage>& f) {
  describeGraphic(f);
  f.field("texture", &RawImage::texture).field("uvRect", &RawImage::uvRect);
}

void RawImage::created() {
  if (texture.empty()) log::warning("RawImage on '" + object().name() + "' names no texture; it draws nothing");
}

void RawImage::draw(UiDrawList& list, const GraphicDraw& d) const {
  // Tested again at each draw, because creation only warns about an empty name.
  if (texture.empty()) return;
  UiDrawItem item;
  item.kind = UiDrawKind::Quad;
  item.texture = UiTexture::RenderTexture;
  item.color = d.color;
  item.outline = d.outline;
  item.uv = uvRect;
  // Without corners the item is dropped before it reaches the list.
  if (!d.mapping.corners(d.localRect, item.corners)) return;
  list.add(item, texture);
}

}  // namespace engine::ui
