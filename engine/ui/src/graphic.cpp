/*
 * Projects a graphic's local rectangle to four screen corners, remembering the last result so that
 * repeated requests for the same rectangle cost only a copy.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <iterator>

#include "engine/camera/camera.h"

namespace engine::ui {

bool ScreenMapping::corners(const Rect& local, Vec2 (&out)[4]) const {
  // Only the rectangle is compared, so the matrix and camera must stay the same while the
  // remembered result is in use.
  if (hasLast_ && local == lastLocal_) {
    std::copy(std::begin(lastCorners_), std::end(lastCorners_), std::begin(out));
    return lastInFront_;
  }
  hasLast_ = true;
  lastLocal_ = local;
  lastInFront_ = project(local, lastCorners_);
  std::copy(std::begin(lastCorners_), std::end(lastCorners_), std::begin(out));
  return lastInFront_;
}

bool ScreenMapping::project(const Rect& local, Vec2 (&out)[4]) const {
  const Vec2 lo = local.min(), hi = local.max();
  const Vec2 points[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  for (int i = 0; i < 4; ++i) {
    const Vec3 world(toWorld_ * Vec4(points[i], 0, 1));
    if (!camera_) {
      out[i] = {world.x, world.y};
      continue;
    }
    const Vec3 screen = (*camera_)(world);
    // One corner at or behind the camera rejects the whole quad; the corners are then incomplete
    // and must not be used.
    if (screen.z <= 0) return false;
    out[i] = {screen.x, screen.y};
  }
  return true;
}

}  // namespace engine::ui
