#pragma once
// The built navigation mesh: Detour's mesh data and our queries over it, plus what the agents need
// on top of it — the polygon graph with its shared edges, the islands of connected ground and
// exact heights.
#include <DetourNavMesh.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "mesh_queries.h"
#include "nav_geometry.h"
#include "nav_mesh_builder.h"

namespace engine::nav {

struct Corner {
  Vec3 position{0, 0, 0};
  PolyIndex poly = kNoPoly;  // the polygon entered at this corner
  bool end = false;          // the end of the path
};

// One neighbour of a polygon and the middle of the edge they share.
struct PolyLink {
  PolyIndex neighbour;
  Vec3 edgeMiddle;
};

class NavMesh {
 public:
  // Null with `error` set when Detour refuses the data.
  static std::unique_ptr<NavMesh> create(DetourData data, const NavGeometry& geometry, float cellHeight,
                                         std::string& error);
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  size_t polyCount() const { return islands_.size(); }
  std::span<const PolyLink> links(PolyIndex poly) const;
  // Polygons of one island are connected to each other and to no other.
  int island(PolyIndex poly) const { return islands_[poly]; }
  const Vec3& boundsMin() const { return boundsMin_; }
  const Vec3& boundsMax() const { return boundsMax_; }

  // The walkable point nearest to `point`; a point within a millimetre of the mesh is kept as is.
  std::optional<MeshPoint> nearest(const Vec3& point) const;
  // The nearest point on one island.
  std::optional<MeshPoint> nearestOnIsland(const Vec3& point, int island) const;
  Vec3 closestOnPoly(PolyIndex poly, const Vec3& point) const;
  // Height of the ground at point.x, point.z nearest to point.y, where there is ground.
  std::optional<float> heightUnder(const Vec3& point) const;
  // Height of `poly` at point.x, point.z.
  float heightAt(PolyIndex poly, const Vec3& point) const;
  // True when point.x, point.z lies in the polygon (seen from above).
  bool contains(PolyIndex poly, const Vec3& point) const;
  // Moves from `from` towards `to` over the mesh, sliding along its edges.
  MeshPoint moveAlong(const MeshPoint& from, const Vec3& to) const;
  // The string-pulled path from `start` (in corridor.front()) through `corridor` to `end` (in
  // corridor.back()): its corners after the start, at most out.size(). Returns how many.
  size_t straightPath(const Vec3& start, const Vec3& end, std::span<const PolyIndex> corridor,
                      std::span<Corner> out) const;

 private:
  NavMesh() = default;
  PolyIndex index(dtPolyRef ref) const { return mesh_->decodePolyIdPoly(ref); }
  void buildGraph();
  void findIslands();
  void findFlatHeights(const NavGeometry& geometry, float cellHeight);

  struct DetourDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  };
  std::unique_ptr<dtNavMesh, DetourDeleter> mesh_;
  const dtMeshTile* tile_ = nullptr;
  std::optional<MeshQueries> queries_;
  Vec3 boundsMin_{0, 0, 0};
  Vec3 boundsMax_{0, 0, 0};
  std::vector<uint32_t> linkStart_;  // links of poly i: links_[linkStart_[i] .. linkStart_[i + 1])
  std::vector<PolyLink> links_;
  std::vector<int> islands_;
  // Exact height of a level polygon (NaN when it is not level): Recast's voxels lift the mesh by
  // up to one cell height, so a level polygon takes the height of the face it was built from.
  std::vector<float> flatHeights_;
  // Buffers of the queries.
  mutable std::vector<PathPoint> points_;
  mutable std::vector<PolyIndex> polys_;
};

}  // namespace engine::nav
