#pragma once
// The root of an interface. A screen canvas lies over the screen: its object sits at the screen's
// centre, scaled by the scale factor, so the world position of any object under it is its pivot in
// screen pixels from the bottom-left, while sizes and positions inside count in canvas units. A world
// canvas is placed by its object's transform in the scene (health bars over units) and drawn through
// the main camera; it takes no pointer events.
//
// A Canvas below another canvas's object starts a drawing layer of its own, ordered by its sortOrder
// among all canvases (a drop-down's open list); it is laid out as an element of the outer canvas and
// its scaling fields are ignored.
#include <array>
#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/ui/named_enum.h"

namespace engine::ui {

enum class RenderMode : uint8_t { ScreenOverlay, WorldSpace };
inline constexpr std::array<std::string_view, 2> kRenderModeNames{"screenOverlay", "worldSpace"};

}  // namespace engine::ui

namespace engine {
template <>
struct Codec<ui::RenderMode> : ui::NamedEnumCodec<ui::RenderMode, ui::kRenderModeNames> {};
}  // namespace engine

namespace engine::ui {

class CanvasLayout;

class Canvas final : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenOverlay;
  int sortOrder = 0;  // screen canvases draw in increasing order, ties in creation order
  // Screen canvases: scale so that `referenceResolution` fills the screen, weighing the width (0)
  // against the height (1) by `matchWidthOrHeight`; otherwise one canvas unit is `constantScale` pixels.
  bool scaleWithScreen = true;
  Vec2 referenceResolution{1280, 720};  // [pixels, > 0]
  float matchWidthOrHeight = 0.5f;      // [0, 1]
  float constantScale = 1;              // [pixels per canvas unit, > 0]

  Canvas();
  ~Canvas() override;
  static void describe(Fields<Canvas>& f);
  void created() override;

  // Pixels per canvas unit on the current screen; 1 for a world canvas.
  float scaleFactor() const;
  float scaleFactorFor(Vec2 screenSize) const;
  // The screen in canvas units (a screen canvas's own rectangle).
  Vec2 size() const;

  // What the layout pass read and made the last time it laid this canvas out.
  CanvasLayout& layoutRecord() { return *layout_; }

 private:
  std::unique_ptr<CanvasLayout> layout_;
};

}  // namespace engine::ui
