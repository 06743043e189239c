/*
 * Adds to the built Detour tile what agents ask for: a compact neighbour list, island numbers and
 * exact heights of level polygons. create() prepares these in a fixed order, because the island
 * search walks the links and the flat heights are sized by the islands. Queries find a position
 * through MeshQueries or a scan and take ground heights from heightAt, so that their answers agree
 * with each other. Some const queries write to shared buffers, so one mesh must not be queried
 * from several threads at once.
 */
#include "nav_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::nav {
namespace {

constexpr float kKeepWithin = 1e-3f;

Vec3 toVec3(const float* v) { return {v[0], v[1], v[2]}; }

// True when (x, z) of `p` lies in the quad, whose corners turn anticlockwise seen from above.
bool insideQuad(const WalkableQuad& q, const Vec3& p) {
  for (size_t i = 0; i < 4; ++i) {
    const Vec3& a = q.corners[i];
    const Vec3& b = q.corners[(i + 1) % 4];
    // Positive for a point inside the edge; the small tolerance keeps points on the edge in. With
    // a = (-1, 1) and b = (1, 1) in (x, z) and p at the origin it is 0 * 1 - 2 * -1 = 2.
    if ((b.z - a.z) * (p.x - a.x) - (b.x - a.x) * (p.z - a.z) < -1e-4f) return false;
  }
  return true;
}

// Only on a level quad does the first corner's height stand for the whole face.
bool level(const WalkableQuad& q) {
  for (const Vec3& c : q.corners)
    if (std::abs(c.y - q.corners[0].y) > 1e-4f) return false;
  return true;
}

}  // namespace

std::unique_ptr<NavMesh> NavMesh::create(DetourData data, const NavGeometry& geometry, float cellHeight,
                                         std::string& error) {
  std::unique_ptr<NavMesh> m(new NavMesh());
  m->mesh_.reset(dtAllocNavMesh());
  // If init fails, `data` still owns the bytes and frees them on return, so they are released only
  // after it has succeeded.
  if (!m->mesh_ || dtStatusFailed(m->mesh_->init(data.bytes.get(), data.size, DT_TILE_FREE_DATA))) {
    error = "Detour refused the mesh data";
    return nullptr;
  }
  data.bytes.release();  // the mesh frees it now
  const dtNavMesh& mesh = *m->mesh_;
  m->tile_ = mesh.getTile(0);
  if (m->tile_->header->bvNodeCount == 0) {
    error = "the mesh data has no bounding-volume tree";
    return nullptr;
  }
  // The queries keep a reference to the tile, which belongs to mesh_ and so must not outlive it.
  m->queries_.emplace(*m->tile_);
  m->boundsMin_ = toVec3(m->tile_->header->bmin);
  m->boundsMax_ = toVec3(m->tile_->header->bmax);
  m->buildGraph();
  m->findIslands();
  m->findFlatHeights(geometry, cellHeight);
  return m;
}

NavMesh::~NavMesh() = default;

// Flattens Detour's linked lists into one array with a start index for each polygon and a last
// entry that closes the final range. Polygons with 2, 0 and 3 links give the starts 0, 2, 2, 5.
void NavMesh::buildGraph() {
  const int count = tile_->header->polyCount;
  linkStart_.assign(static_cast<size_t>(count) + 1, 0);
  for (int i = 0; i < count; ++i) {
    linkStart_[static_cast<size_t>(i)] = static_cast<uint32_t>(links_.size());
    const dtPoly& poly = tile_->polys[i];
    for (unsigned k = poly.firstLink; k != DT_NULL_LINK; k = tile_->links[k].next) {
      const dtLink& link = tile_->links[k];
      if (!link.ref) continue;
      // One tile: neighbours share the whole edge.
      const Vec3 a = toVec3(&tile_->verts[poly.verts[link.edge] * 3]);
      const Vec3 b = toVec3(&tile_->verts[poly.verts[(link.edge + 1) % poly.vertCount] * 3]);
      links_.push_back({index(link.ref), (a + b) * 0.5f});
    }
  }
  linkStart_[static_cast<size_t>(count)] = static_cast<uint32_t>(links_.size());
}

std::span<const PolyLink> NavMesh::links(PolyIndex poly) const {
  return {links_.data() + linkStart_[poly], links_.data() + linkStart_[poly + 1]};
}

// Flood fill over the links, numbering islands from 0. A polygon gets its number before it is
// pushed, so none is pushed twice.
void NavMesh::findIslands() {
  islands_.assign(static_cast<size_t>(tile_->header->polyCount), -1);
  std::vector<PolyIndex> stack;
  int next = 0;
  for (PolyIndex start = 0; start < islands_.size(); ++start) {
    if (islands_[start] >= 0) continue;
    islands_[start] = next;
    stack.push_back(start);
    while (!stack.empty()) {
      const PolyIndex p = stack.back();
      stack.pop_back();
      for (const PolyLink& link : links(p))
        if (islands_[link.neighbour] < 0) {
          islands_[link.neighbour] = next;
          stack.push_back(link.neighbour);
        }
    }
    ++next;
  }
}

void NavMesh::findFlatHeights(const NavGeometry& geometry, float cellHeight) {
  flatHeights_.assign(islands_.size(), std::numeric_limits<float>::quiet_NaN());
  for (size_t i = 0; i < flatHeights_.size(); ++i) {
    const dtPoly& poly = tile_->polys[i];
    const dtPolyDetail& detail = tile_->detailMeshes[i];
    float lo = std::numeric_limits<float>::max(), hi = -lo, sum = 0;
    Vec3 centre{0, 0, 0};
    for (unsigned k = 0; k < poly.vertCount; ++k) {
      const Vec3 v = toVec3(&tile_->verts[poly.verts[k] * 3]);
      lo = std::min(lo, v.y);
      hi = std::max(hi, v.y);
      sum += v.y;
      centre += v;
    }
    for (unsigned k = 0; k < detail.vertCount; ++k) {
      const float y = tile_->detailVerts[(detail.vertBase + k) * 3 + 1];
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
    // Corners and detail vertices must agree within a millimetre; otherwise the NaN stays and
    // heightAt asks the detail surface.
    if (hi - lo > 1e-3f) continue;
    const float meshHeight = sum / static_cast<float>(poly.vertCount);
    centre /= static_cast<float>(poly.vertCount);
    // The voxels round the face's height up, by no more than one cell.
    float face = std::numeric_limits<float>::quiet_NaN();
    // Of several faces that fit, the highest wins. With the mesh at 1.2 and cells 0.2 high, tops
    // from 0.999 to 1.201 qualify, and of 1.0 and 1.1 the 1.1 is taken. If none fits, the mesh's
    // own height is used.
    for (const WalkableQuad& q : geometry.surfaces) {
      const float top = q.corners[0].y;
      if (level(q) && top <= meshHeight + 1e-3f && top >= meshHeight - cellHeight - 1e-3f && insideQuad(q, centre) &&
          (std::isnan(face) || top > face))
        face = top;
    }
    flatHeights_[i] = std::isnan(face) ? meshHeight : face;
  }
}

// Tries the stored level height first, then the detail surface. A point outside the polygon takes
// the height of the nearest point on it, so there is an answer either way.
float NavMesh::heightAt(PolyIndex poly, const Vec3& point) const {
  if (!std::isnan(flatHeights_[poly])) return flatHeights_[poly];
  if (const std::optional<float> h = queries_->polyHeight(poly, point)) return *h;
  return queries_->closestOnPoly(poly, point).y;
}

Vec3 NavMesh::closestOnPoly(PolyIndex poly, const Vec3& point) const {
  Vec3 p = queries_->closestOnPoly(poly, point);
  p.y = heightAt(poly, p);
  return p;
}

std::optional<MeshPoint> NavMesh::nearest(const Vec3& point) const {
  // Widening boxes: a hit no farther than the box's half width is the nearest there is.
  const Vec3 centre = (boundsMin_ + boundsMax_) * 0.5f;
  // A box of this half width round the point holds the whole mesh, so searching further could find
  // nothing new. The point must be finite: with NaN neither exit test below can hold.
  const float reach = distance(point, centre) + distance(boundsMin_, boundsMax_);
  std::optional<MeshPoint> found;
  // The half widths go 2, 8, 32 and so on. A hit farther away than e is only provisional, as
  // something nearer may lie just outside the box.
  for (float e = 2.0f;; e *= 4.0f) {
    if (const std::optional<MeshPoint> hit = queries_->nearestInBox(point, Vec3(e, std::max(e, 4.0f), e))) {
      found = hit;
      if (distance(hit->position, point) <= e) break;
    }
    if (e > reach) break;
  }
  if (!found) return std::nullopt;
  MeshPoint result = *found;
  result.position.y = heightAt(result.poly, result.position);
  // Compared only after the exact height is set, since the voxels' lift alone can be more than a
  // millimetre.
  if (distance(result.position, point) <= kKeepWithin) result.position = point;
  return result;
}

// Scans all polygons, as the tree knows nothing of islands, so the cost grows with the mesh. The
// result is empty when no polygon has that island number.
std::optional<MeshPoint> NavMesh::nearestOnIsland(const Vec3& point, int island) const {
  std::optional<MeshPoint> best;
  float bestDistance = std::numeric_limits<float>::max();
  for (PolyIndex i = 0; i < islands_.size(); ++i) {
    if (islands_[i] != island) continue;
    const Vec3 p = closestOnPoly(i, point);
    const float d = distance(p, point);
    if (d < bestDistance) {
      bestDistance = d;
      best = MeshPoint{p, i};
    }
  }
  if (best && bestDistance <= kKeepWithin) best->position = point;
  return best;
}

std::optional<float> NavMesh::heightUnder(const Vec3& point) const {
  // A column two centimetres wide that reaches past the mesh's top and bottom from wherever the
  // point is.
  const Vec3 half(0.01f, std::max(std::abs(point.y - boundsMin_.y), std::abs(point.y - boundsMax_.y)) + 1.0f, 0.01f);
  queries_->polygonsInBox(point, half, polys_);
  std::optional<float> best;
  for (const PolyIndex poly : polys_) {
    if (!queries_->polyHeight(poly, point)) continue;  // not over this polygon
    const float h = heightAt(poly, point);
    // With floors at 0 and 3, a point at height 2 gets 3; on a tie the first one found stays.
    if (!best || std::abs(h - point.y) < std::abs(*best - point.y)) best = h;
  }
  return best;
}

bool NavMesh::contains(PolyIndex poly, const Vec3& point) const {
  // Asked for every walking agent each frame: each edge's far end is the next edge's near end.
  const dtPoly& p = tile_->polys[poly];
  const float* const verts = tile_->verts;
  const unsigned n = p.vertCount;
  if (n == 0) return true;
  const float* a = &verts[p.verts[0] * 3];
  float sign = 0;
  for (unsigned i = 1; i <= n; ++i) {
    const float* b = &verts[p.verts[i == n ? 0 : i] * 3];
    const float side = (b[2] - a[2]) * (point.x - a[0]) - (b[0] - a[0]) * (point.z - a[2]);
    // Inside means that all sides share a sign, so either winding works. A point on an edge gives
    // 0 there, which decides nothing and lets it count as inside.
    if (side * sign < 0) return false;
    if (side != 0) sign = side;
    a = b;
  }
  return true;
}

// Polygons are convex, so a straight move that starts and ends in one cannot cross a wall; `from`
// must really lie in its polygon for this to hold. After a search only x and z are kept, and the
// height is taken anew.
MeshPoint NavMesh::moveAlong(const MeshPoint& from, const Vec3& to) const {
  // Most steps stay inside the polygon they start in: no search needed.
  if (contains(from.poly, to)) return {Vec3(to.x, heightAt(from.poly, to), to.z), from.poly};
  MeshPoint moved = queries_->moveAlong(from, to);
  moved.position.y = heightAt(moved.poly, moved.position);
  return moved;
}

size_t NavMesh::straightPath(const Vec3& start, const Vec3& end, std::span<const PolyIndex> corridor,
                             std::span<Corner> out) const {
  if (corridor.empty() || out.empty()) return 0;
  queries_->straightPath(start, end, corridor, out.size() + 1, points_);  // the start comes first
  size_t n = 0;
  // Skipped turns are not made up for, so fewer corners than out.size() does not mean that the
  // path is complete: only a corner's `end` says so.
  for (size_t i = 1; i < points_.size() && n < out.size(); ++i) {
    const PathPoint& p = points_[i];
    // A turn the agent stands on is behind it already.
    if (!p.end && glm::length(Vec2(p.position.x - start.x, p.position.z - start.z)) < 0.01f) continue;
    Corner& c = out[n++];
    c.end = p.end;
    // The path's end enters no polygon, so it is given the corridor's last one.
    c.poly = p.poly != kNoPoly ? p.poly : corridor.back();
    // The end keeps the caller's exact point, height included; turns are put on the ground.
    c.position = p.end ? end : Vec3(p.position.x, heightAt(c.poly, p.position), p.position.z);
  }
  return n;
}

}  // namespace engine::nav
