#pragma once
// Shows a named render texture: what a camera with that targetTexture drew (the minimap).
#include <string>

#include "engine/ui/graphic.h"

namespace engine::ui {

class RawImage : public Graphic {
 public:
  std::string texture;    // a camera's targetTexture
  Vec4 uvRect{0, 0, 1, 1};  // u0, v0, u1, v1 of the texture to show

  static void describe(Fields<RawImage>& f);
  void created() override;
  void draw(UiDrawList& list, const GraphicDraw& d) const override;
};

}  // namespace engine::ui
