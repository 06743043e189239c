#pragma once
// A text in DejaVu Sans; "\n" breaks lines. Texts let the pointer pass through unless raycastTarget
// is set, so labels over the battlefield never count as interface.
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/text_alignment.h"

namespace engine::ui {

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;  // UTF-8
  float fontSize = 14;  // [canvas units, > 0]
  TextAlignment alignment = TextAlignment::UpperLeft;
  bool wrap = true;  // break long lines at the rectangle's width

  static void describe(Fields<Text>& f);
  void created() override;
  void draw(UiDrawList& list, const GraphicDraw& d) const override;
};

}  // namespace engine::ui
