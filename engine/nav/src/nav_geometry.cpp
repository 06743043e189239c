/*
 * Turns the world's active box components into plain world-space shapes for the mesh builder. Each
 * box is first expanded to its eight corners with the object's transform applied; a surface then
 * gives its +y face, an obstacle the hull of all corners seen from above and its height range.
 * Nothing is kept between calls.
 */
#include "nav_geometry.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_obstacle.h"
#include "engine/nav/nav_surface.h"

namespace engine::nav {
namespace {

bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// World-space corners of a box on `object` (bit 0 of the index: +x, bit 1: +y, bit 2: +z), or
// false, logged, when the box or the object's transform is not finite.
bool boxCorners(const Object& object, const Vec3& center, const Vec3& size, const char* kind,
                std::array<Vec3, 8>& out) {
  bool ok = isFinite(center) && isFinite(size);
  const Vec3 h = size * 0.5f;
  // Stops at the first corner that is not finite, which leaves `out` partly filled: callers may
  // use it only when the result is true.
  for (size_t i = 0; ok && i < 8; ++i) {
    out[i] = object.transformPoint(center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
    ok = isFinite(out[i]);
  }
  if (!ok)
    log::error(std::string(kind) + " on '" + object.name() + "' has a box or transform that is not finite; left out");
  return ok;
}

// Positive when b lies to the left of the line from o to a, zero when the three are in line: o (0,
// 0), a (1, 0), b (0, 1) gives 1.
float cross(const Vec2& o, const Vec2& a, const Vec2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull by the monotone chain; collinear points are dropped.
std::vector<Vec2> convexHull(std::vector<Vec2> points) {
  std::sort(points.begin(), points.end(),
            [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (points.size() < 3) return points;
  std::vector<Vec2> hull(points.size() * 2);
  size_t k = 0;
  for (const Vec2& p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // The way back along the other side. `lower` protects the first chain: if that ended with k = 3,
  // nothing is popped until k is 4, when a new point is in.
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The way back ends on the first point again, so that copy is dropped.
  hull.resize(k - 1);
  return hull;
}

}  // namespace

NavGeometry collectGeometry(const World& world) {
  NavGeometry geometry;
  std::array<Vec3, 8> c;
  for (const NavSurface* surface : world.findAllComponents<NavSurface>()) {
    if (!surface->active() || !boxCorners(surface->object(), surface->center, surface->size, "NavSurface", c)) continue;
    // The face at +y, walked round.
    WalkableQuad quad{{c[2], c[3], c[7], c[6]}};
    const Vec3 normal = glm::cross(quad.corners[1] - quad.corners[0], quad.corners[2] - quad.corners[0]);
    // An untransformed box gives (1, 0, 0) x (1, 0, 1) = (0, -1, 0) and is reversed; a mirrored
    // one already points up.
    if (normal.y < 0) std::reverse(quad.corners.begin(), quad.corners.end());
    geometry.surfaces.push_back(quad);
  }
  for (const NavObstacle* obstacle : world.findAllComponents<NavObstacle>()) {
    if (!obstacle->active() || !boxCorners(obstacle->object(), obstacle->center, obstacle->size, "NavObstacle", c))
      continue;
    ObstacleOutline outline;
    outline.bottom = outline.top = c[0].y;
    std::vector<Vec2> points;
    for (const Vec3& p : c) {
      points.emplace_back(p.x, p.z);
      outline.bottom = std::min(outline.bottom, p.y);
      outline.top = std::max(outline.top, p.y);
    }
    outline.outline = convexHull(std::move(points));
    // A box without extent in x or z has a line for an outline and covers no ground.
    if (outline.outline.size() >= 3) geometry.obstacles.push_back(std::move(outline));
  }
  return geometry;
}

}  // namespace engine::nav
