#pragma once
// Draws the graphic of its object four more times behind it, shifted by ±distance, in one colour:
// a rim around an image, a border around a text.
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine::ui {

class Outline : public Component {
 public:
  Color color{0, 0, 0, 0.5f};  // its alpha is multiplied by the graphic's
  Vec2 distance{1, -1};        // canvas units

  static void describe(Fields<Outline>& f);
};

}  // namespace engine::ui
