/*
 * Builds the bytes of a one-tile Detour mesh from the collected geometry with Recast. Quads become
 * triangles and then voxels; obstacles and the agent's radius are cut away, and what remains is
 * split into regions, traced as contours and turned into polygons with detail triangles. Each step
 * works on the result of the one before, so their order matters. A failing step sets `error` and
 * returns before any bytes are handed over.
 */
#include "nav_mesh_builder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "portable_build.h"

namespace engine::nav {
namespace {

// Caps the voxel grid (and so the build's memory and time); a larger field gets coarser cells.
constexpr double kMaxColumns = 4.0 * 1024 * 1024;

// One overload for each Recast type, so that a RecastPtr frees its object with the matching
// function on every early return.
struct RecastDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

// Needs at least one surface, as the bounds start from the first one's first corner.
rcConfig makeConfig(const NavGeometry& geometry, const NavMeshSettings& s) {
  rcConfig cfg{};
  Vec3 lo = geometry.surfaces.front().corners[0], hi = lo;
  for (const WalkableQuad& q : geometry.surfaces)
    for (const Vec3& v : q.corners) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
  cfg.cs = s.cellSize;
  const double area = static_cast<double>(hi.x - lo.x + 2 * cfg.cs) * static_cast<double>(hi.z - lo.z + 2 * cfg.cs);
  if (area / (static_cast<double>(cfg.cs) * cfg.cs) > kMaxColumns) {
    // A field of 1000 by 1000 m with 0.3 m cells would need about 11 million columns; its cells
    // grow to sqrt(1000000 / 4194304) * 1.01, about 0.49 m. The extra hundredth leaves some room
    // below the cap.
    cfg.cs = static_cast<float>(std::sqrt(area / kMaxColumns)) * 1.01f;
    log::warning("navigation: the walkable ground is large; building with cells of " + formatGeneral(cfg.cs) + " m");
  }
  cfg.ch = s.cellHeight;
  // One cell of margin round the ground; room above it for an agent's height.
  cfg.bmin[0] = lo.x - cfg.cs;
  cfg.bmin[1] = lo.y - cfg.ch;
  cfg.bmin[2] = lo.z - cfg.cs;
  cfg.bmax[0] = hi.x + cfg.cs;
  cfg.bmax[1] = hi.y + s.agentHeight + cfg.ch;
  cfg.bmax[2] = hi.z + cfg.cs;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // From metres to whole cells: height and radius round up and climb rounds down, so rounding errs
  // on the strict side. With cells 0.2 m high, a height of 1.9 m takes 10 cells and a climb of 0.5
  // m takes 2.
  cfg.walkableHeight = std::max(1, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Counted in cells: isolated regions under 64 are dropped, and those under 400 are merged into a
  // neighbour where possible.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  return cfg;
}

}  // namespace

// 64-bit FNV-1a: each byte is xored in before the multiplication, so the order of the bytes counts
// too. Empty data gives the starting value.
uint64_t checksum(const DetourData& data) {
  uint64_t h = 14695981039346656037ull;
  for (int i = 0; i < data.size; ++i) h = (h ^ data.bytes.get()[i]) * 1099511628211ull;
  return h;
}

DetourData buildDetourData(const NavGeometry& geometry, const NavMeshSettings& settings, std::string& error) {
  DetourData out;
  if (geometry.surfaces.empty()) {
    error = "no walkable surfaces";
    return out;
  }
  const rcConfig cfg = makeConfig(geometry, settings);
  rcContext ctx(false);

  std::vector<float> verts;
  std::vector<int> tris;
  for (const WalkableQuad& q : geometry.surfaces) {
    const int base = static_cast<int>(verts.size() / 3);
    for (const Vec3& v : q.corners) verts.insert(verts.end(), {v.x, v.y, v.z});
    // Both triangles keep the quad's upward winding, which the slope test needs: it looks at the
    // normal's y, and a face pointing down would not be walkable. The second quad has base 4 and
    // gives 4, 5, 6 and 4, 6, 7.
    tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  const int vertCount = static_cast<int>(verts.size() / 3);
  const int triCount = static_cast<int>(tris.size() / 3);
  std::vector<unsigned char> areas(static_cast<size_t>(triCount), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), vertCount, tris.data(), triCount, areas.data());

  RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
      !rcRasterizeTriangles(&ctx, verts.data(), vertCount, tris.data(), areas.data(), triCount, *solid,
                            cfg.walkableClimb)) {
    error = "could not voxelise the walkable surfaces";
    return out;
  }
  // Low steps are made walkable first; then spans beside too deep a drop and spans without head
  // room are taken out again.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
  if (!compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact)) {
    error = "could not build the compact heightfield";
    return out;
  }
  // Reads the solid field as well, so it has to run before that is freed.
  setCompactTop(*compact, *solid, cfg.walkableHeight);
  solid.reset();
  // Obstacles go in before erosion so that agents keep their radius from them too. Ground up to
  // an agent's height below an obstacle is blocked: there is no head room under it.
  for (const ObstacleOutline& o : geometry.obstacles) {
    std::vector<float> outline;
    for (const Vec2& p : o.outline) outline.insert(outline.end(), {p.x, 0.0f, p.y});
    // Recast uses only x and z of the outline; the heights come as a separate range. An obstacle
    // from 1.5 to 3 m blocks ground from -0.5 to 3 m for an agent 2 m tall.
    rcMarkConvexPolyArea(&ctx, outline.data(), static_cast<int>(o.outline.size()), o.bottom - settings.agentHeight,
                         o.top, RC_NULL_AREA, *compact);
  }
  // Erosion comes first so that regions form only where the agent's centre may stand, and the
  // regions are grown from the distance field.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *compact) || !rcBuildDistanceField(&ctx, *compact) ||
      !rcBuildRegions(&ctx, *compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    error = "could not partition the walkable area";
    return out;
  }
  RecastPtr<rcContourSet> contours(rcAllocContourSet());
  RecastPtr<rcPolyMesh> polys(rcAllocPolyMesh());
  RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!contours || !polys || !detail ||
      !rcBuildContours(&ctx, *compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) ||
      !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys) ||
      !rcBuildPolyMeshDetail(&ctx, *polys, *compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
    error = "could not build polygons from the walkable area";
    return out;
  }
  triangulatePlainDetails(*polys, *detail);
  if (polys->npolys == 0) {
    error = "the surfaces leave no walkable area for an agent of radius " + formatGeneral(settings.agentRadius) +
            " and height " + formatGeneral(settings.agentHeight);
    return out;
  }
  // Recast leaves the flags at 0, and Detour's standard filter passes over polygons without a
  // flag.
  for (int i = 0; i < polys->npolys; ++i) polys->flags[i] = 1;

  dtNavMeshCreateParams params{};
  // `params` only borrows these arrays; dtCreateNavMeshData copies them into one block, so the
  // Recast objects can be freed on return.
  params.verts = polys->verts;
  params.vertCount = polys->nverts;
  params.polys = polys->polys;
  params.polyAreas = polys->areas;
  params.polyFlags = polys->flags;
  params.polyCount = polys->npolys;
  params.nvp = polys->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // In metres, unlike the cell counts in cfg.
  params.walkableHeight = settings.agentHeight;
  params.walkableRadius = settings.agentRadius;
  params.walkableClimb = settings.agentMaxClimb;
  rcVcopy(params.bmin, polys->bmin);
  rcVcopy(params.bmax, polys->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  // NavMesh::create refuses data without this tree.
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  if (!dtCreateNavMeshData(&params, &data, &out.size)) {
    error = "the walkable area has too many polygons or vertices for one mesh";
    return out;
  }
  placeTileVertices(data, *polys);
  // Detour allocated the block, so dtFree has to release it; the size was filled in by the call
  // above.
  out.bytes = {data, dtFree};
  return out;
}

}  // namespace engine::nav
