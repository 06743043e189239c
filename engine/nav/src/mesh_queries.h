#pragma once
// The queries units make of the mesh each frame, over the tile's own data (polygons, links, detail
// triangles, bounding-volume tree). They are ours, built with our floating-point flags, so that every
// processor gives the same answers for the same mesh; they answer as Detour's do on x86-64.
#include <DetourNavMesh.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace engine::nav {

using PolyIndex = uint32_t;
inline constexpr PolyIndex kNoPoly = UINT32_MAX;

struct MeshPoint {
  Vec3 position{0, 0, 0};
  PolyIndex poly = kNoPoly;
};

// One corner of a string-pulled path: where it is, the polygon entered there (kNoPoly at the end).
struct PathPoint {
  Vec3 position{0, 0, 0};
  PolyIndex poly = kNoPoly;
  bool end = false;
};

class MeshQueries {
 public:
  // `tile` is the mesh's one tile, with its bounding-volume tree.
  explicit MeshQueries(const dtMeshTile& tile) : tile_(tile) {}

  // Height of the polygon's detail surface at pos.x, pos.z; nothing when that lies outside the polygon.
  std::optional<float> polyHeight(PolyIndex poly, const Vec3& pos) const;
  // The point of the polygon's detail surface nearest to `pos`: straight below or above it when
  // it is over the polygon (`over` says so), else on the polygon's outer edges.
  Vec3 closestOnPoly(PolyIndex poly, const Vec3& pos, bool* over = nullptr) const;
  // The polygons whose bounds touch the box, in the tree's order.
  void polygonsInBox(const Vec3& centre, const Vec3& halfExtents, std::vector<PolyIndex>& out) const;
  // The polygon in the box nearest to `centre`, preferring one straight below or above it within
  // climbing height, and the nearest point on it.
  std::optional<MeshPoint> nearestInBox(const Vec3& centre, const Vec3& halfExtents) const;
  // Moves from `from` towards `to` across connected polygons, stopping at walls: the reachable
  // point nearest to `to` and the polygon it lies in.
  MeshPoint moveAlong(const MeshPoint& from, const Vec3& to) const;
  // The string-pulled path from `start` to `end` through `corridor`, its start included: at most
  // `max` points into `out`, the last one flagged `end` when the path reaches it.
  void straightPath(const Vec3& start, const Vec3& end, std::span<const PolyIndex> corridor, size_t max,
                    std::vector<PathPoint>& out) const;

 private:
  const float* vertex(const dtPoly& poly, int k) const { return &tile_.verts[poly.verts[k] * 3]; }
  // Corner k of detail triangle `tri` of a polygon.
  const float* detailVertex(const dtPoly& poly, const dtPolyDetail& detail, const unsigned char* tri, int k) const;
  Vec3 closestOnDetailEdges(PolyIndex poly, const Vec3& pos, bool outerOnly) const;
  Vec3 closestOnOutline(PolyIndex poly, const Vec3& pos) const;
  // The shared edge's ends, left then right as seen going from `from` into `to`; false when they are not neighbours.
  bool portal(PolyIndex from, PolyIndex to, Vec3& left, Vec3& right) const;

  const dtMeshTile& tile_;
};

}  // namespace engine::nav
