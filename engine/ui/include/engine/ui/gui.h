#pragma once
// The immediate-mode pass: calls from Component::onGui that draw on top of everything, this frame
// only. Rectangles count in pixels from the TOP-left corner of the screen.
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/ui/rect.h"

namespace engine::ui {

struct GuiStyle {
  Color fill{1, 1, 1, 0.12f};
  Color border{1, 1, 1, 0.7f};
  float borderWidth = 1;  // pixels, inside the box
};

struct Gui {
  static constexpr std::string_view kDefaultStyle = "box";  // a light translucent selection box

  // An empty box. Negative sizes count from the other corner. The same box in the same style twice
  // in one frame is drawn once, so the pass may run more than once a frame.
  static void box(const Rect& fromTopLeft, std::string_view style = kDefaultStyle);
  static void setStyle(std::string name, GuiStyle style);
  // The named style; an unknown name gives the default style (and one warning).
  static const GuiStyle& style(std::string_view name);
};

}  // namespace engine::ui
