#pragma once
// The selection rectangle of a battle controller: the screen rectangle spanned by the point where
// a drag began and the pointer now (pixels from the bottom left), whichever corner came first,
// and the units the main camera shows inside it.
#include "engine/core/math.h"
#include "engine/ui/rect.h"

namespace engine {
class Camera;
}

namespace game {

struct ScreenBox {
  engine::Vec2 min{0, 0};
  engine::Vec2 max{0, 0};

  static ScreenBox spanning(engine::Vec2 a, engine::Vec2 b);
  bool contains(engine::Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  engine::Vec2 center() const { return (min + max) * 0.5f; }
  engine::Vec2 size() const { return max - min; }
  // The same rectangle measured from the top left, as the immediate-mode pass draws it.
  engine::ui::Rect fromTopLeft(float screenHeight) const;
};

// Whether the camera shows the world point inside the box: in front of it, at any depth.
bool showsInside(const engine::Camera& camera, const ScreenBox& box, const engine::Vec3& world);

}  // namespace game
