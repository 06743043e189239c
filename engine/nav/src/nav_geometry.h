#pragma once
// The scene as the mesh builder sees it: walkable faces and obstacle outlines in world space.
#include <array>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class World;
}

namespace engine::nav {

// The top face of a NavSurface box, wound so that (v1 - v0) x (v2 - v0) points up.
struct WalkableQuad {
  std::array<Vec3, 4> corners;
};

// A NavObstacle box seen from above: the convex outline of its corners (x, z) and its height range.
struct ObstacleOutline {
  std::vector<Vec2> outline;
  float bottom = 0;
  float top = 0;
};

struct NavGeometry {
  std::vector<WalkableQuad> surfaces;
  std::vector<ObstacleOutline> obstacles;
};

// Every active NavSurface and NavObstacle of the world; boxes with values that are not finite are
// logged and left out.
NavGeometry collectGeometry(const World& world);

}  // namespace engine::nav
