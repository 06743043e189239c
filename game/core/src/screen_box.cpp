#include "game/core/screen_box.h"

#include <algorithm>

#include "engine/camera/camera.h"

namespace game {

ScreenBox ScreenBox::spanning(engine::Vec2 a, engine::Vec2 b) {
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

engine::ui::Rect ScreenBox::fromTopLeft(float screenHeight) const {
  const engine::Vec2 s = size();
  return {min.x, screenHeight - max.y, s.x, s.y};
}

bool showsInside(const engine::Camera& camera, const ScreenBox& box, const engine::Vec3& world) {
  const engine::Vec3 s = camera.worldToScreenPoint(world);
  // A point behind the camera projects mirrored onto the screen: it is not shown anywhere.
  return s.z > 0 && box.contains({s.x, s.y});
}

}  // namespace game
