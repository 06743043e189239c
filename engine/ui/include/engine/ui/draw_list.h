#pragma once
// What the interface draws this frame, as plain data for the renderer: items bottom to top, rebuilt
// every frame into the same storage. README.md describes each field.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/text_alignment.h"

namespace engine::ui {

enum class UiDrawKind : uint8_t { Quad, Text };
enum class UiTexture : uint8_t { Sprite, RenderTexture };
// Horizontal and vertical fills arrive already cut; only radial fills are left to the renderer.
enum class UiFill : uint8_t { None, Radial };

struct UiDrawItem {
  UiDrawKind kind = UiDrawKind::Quad;
  // Pixels from the bottom-left of the screen: lower-left, lower-right, upper-right, upper-left of
  // the item's rectangle (a rotated element gives a rotated quad).
  Vec2 corners[4]{};
  Color color;           // straight colour; its alpha includes every alpha group above
  bool outline = false;  // one of the copies an Outline draws behind its graphic

  // ---- quads
  UiTexture texture = UiTexture::Sprite;
  Vec4 uv{0, 0, 1, 1};  // u0, v0 at the lower-left corner, u1, v1 at the upper-right; v grows upwards
  UiFill fill = UiFill::None;
  float fillAmount = 1;  // radial: the shown share of a turn clockwise from the top, (0, 1]

  // ---- text: laid out inside the quad's bounds
  float fontSize = 0;  // pixels
  TextAlignment alignment = TextAlignment::UpperLeft;
  bool wrap = true;

  // ---- the sprite or render-texture name (quads) or the UTF-8 text (texts), in the list's storage
  uint32_t stringOffset = 0;
  uint32_t stringLength = 0;
};

class UiDrawList {
 public:
  const std::vector<UiDrawItem>& items() const { return items_; }
  std::string_view string(const UiDrawItem& item) const {
    return std::string_view(strings_).substr(item.stringOffset, item.stringLength);
  }
  // Items from this index on come from the immediate-mode pass and draw last.
  size_t immediateBegin() const { return immediateBegin_; }
  uint64_t frame() const { return frame_; }
  Vec2 screenSize() const { return screenSize_; }

  // ---- building: the interface system each frame, then the immediate-mode pass
  void begin(uint64_t frame, Vec2 screenSize);
  void beginImmediate() { immediateBegin_ = items_.size(); }
  void add(UiDrawItem item, std::string_view string);

 private:
  std::vector<UiDrawItem> items_;
  std::string strings_;
  size_t immediateBegin_ = 0;
  uint64_t frame_ = 0;
  Vec2 screenSize_{0, 0};
};

}  // namespace engine::ui
