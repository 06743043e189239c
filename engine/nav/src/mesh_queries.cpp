#include "mesh_queries.h"

#include <cmath>
#include <limits>

#include "mesh_math.h"

namespace engine::nav {
namespace {

constexpr unsigned char kOuterEdge = 1;  // a detail triangle's edge on its polygon's outline
constexpr unsigned char kAnyOuterEdge = kOuterEdge | kOuterEdge << 2 | kOuterEdge << 4;
constexpr size_t kMoveNodes = 64;  // polygons a step may look at
constexpr size_t kMoveQueue = 48;

Vec3 toVec3(const float* v) { return {v[0], v[1], v[2]}; }

unsigned char edgeFlags(unsigned char triFlags, int edge) { return (triFlags >> (edge * 2)) & 0x3; }

// Even-odd test of (x, z) against the outline.
bool insideOutline(const float* const* verts, int count, const float* pt) {
  bool inside = false;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    const float* vi = verts[i];
    const float* vj = verts[j];
    if (((vi[2] > pt[2]) != (vj[2] > pt[2])) && (pt[0] < (vj[0] - vi[0]) * (pt[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
      inside = !inside;
  }
  return inside;
}

// Height of the triangle a, b, c at p.x, p.z, when that lies inside it.
bool heightInTriangle(const float* p, const float* a, const float* b, const float* c, float& h) {
  constexpr float kDegenerate = 1e-6f;
  const float v0[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const float v1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float v2[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  // Barycentric coordinates scaled by twice the area.
  float denom = v0[0] * v1[2] - v0[2] * v1[0];
  if (std::abs(denom) < kDegenerate) return false;
  float u = v1[2] * v2[0] - v1[0] * v2[2];
  float v = v0[0] * v2[2] - v0[2] * v2[0];
  if (denom < 0) {
    denom = -denom;
    u = -u;
    v = -v;
  }
  if (u >= 0.0f && v >= 0.0f && (u + v) <= denom) {
    h = a[1] + (v0[1] * u + v1[1] * v) / denom;
    return true;
  }
  return false;
}

// Twice the signed area of a, b, c seen from above.
float area2D(const float* a, const float* b, const float* c) {
  const float abx = b[0] - a[0];
  const float abz = b[2] - a[2];
  const float acx = c[0] - a[0];
  const float acz = c[2] - a[2];
  return acx * abz - abx * acz;
}

// Points closer than this are one corner of a path.
bool samePoint(const Vec3& a, const Vec3& b) {
  constexpr float kSame = (1.0f / 16384.0f) * (1.0f / 16384.0f);
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float dz = b.z - a.z;
  return dx * dx + dy * dy + dz * dz < kSame;
}

}  // namespace

const float* MeshQueries::detailVertex(const dtPoly& poly, const dtPolyDetail& detail, const unsigned char* tri,
                                       int k) const {
  if (tri[k] < poly.vertCount) return vertex(poly, tri[k]);
  return &tile_.detailVerts[(detail.vertBase + (tri[k] - poly.vertCount)) * 3];
}

std::optional<float> MeshQueries::polyHeight(PolyIndex poly, const Vec3& pos) const {
  const dtPoly& p = tile_.polys[poly];
  const float* outline[DT_VERTS_PER_POLYGON] = {};
  for (int i = 0; i < p.vertCount; ++i) outline[i] = vertex(p, i);
  if (!insideOutline(outline, p.vertCount, &pos.x)) return std::nullopt;
  const dtPolyDetail& detail = tile_.detailMeshes[poly];
  for (int j = 0; j < detail.triCount; ++j) {
    const unsigned char* tri = &tile_.detailTris[(detail.triBase + static_cast<unsigned>(j)) * 4];
    float h = 0;
    if (heightInTriangle(&pos.x, detailVertex(p, detail, tri, 0), detailVertex(p, detail, tri, 1),
                         detailVertex(p, detail, tri, 2), h))
      return h;
  }
  // On an edge that every triangle's test missed by a rounding: the nearest edge's height.
  return closestOnDetailEdges(poly, pos, false).y;
}

Vec3 MeshQueries::closestOnDetailEdges(PolyIndex poly, const Vec3& pos, bool outerOnly) const {
  const dtPoly& p = tile_.polys[poly];
  const dtPolyDetail& detail = tile_.detailMeshes[poly];
  float best = std::numeric_limits<float>::max();
  float bestT = 0;
  const float* from = nullptr;
  const float* to = nullptr;
  for (int i = 0; i < detail.triCount; ++i) {
    const unsigned char* tri = &tile_.detailTris[(detail.triBase + static_cast<unsigned>(i)) * 4];
    if (outerOnly && (tri[3] & kAnyOuterEdge) == 0) continue;
    const float* v[3] = {detailVertex(p, detail, tri, 0), detailVertex(p, detail, tri, 1),
                         detailVertex(p, detail, tri, 2)};
    for (int k = 0, j = 2; k < 3; j = k++) {
      // Inner edges are seen from both their triangles: look at each once.
      if ((edgeFlags(tri[3], j) & kOuterEdge) == 0 && (outerOnly || tri[j] < tri[k])) continue;
      float t = 0;
      const float d = segmentDistanceSq2D(&pos.x, v[j], v[k], t);
      if (d < best) {
        best = d;
        bestT = t;
        from = v[j];
        to = v[k];
      }
    }
  }
  if (!from) return pos;
  Vec3 closest;
  lerp3(&closest.x, from, to, bestT);
  return closest;
}

Vec3 MeshQueries::closestOnPoly(PolyIndex poly, const Vec3& pos, bool* over) const {
  const std::optional<float> h = polyHeight(poly, pos);
  if (over) *over = h.has_value();
  if (h) return {pos.x, *h, pos.z};
  return closestOnDetailEdges(poly, pos, true);
}

Vec3 MeshQueries::closestOnOutline(PolyIndex poly, const Vec3& pos) const {
  const dtPoly& p = tile_.polys[poly];
  const int n = p.vertCount;
  float distances[DT_VERTS_PER_POLYGON];
  float along[DT_VERTS_PER_POLYGON];
  const float* outline[DT_VERTS_PER_POLYGON] = {};
  for (int i = 0; i < n; ++i) outline[i] = vertex(p, i);
  for (int i = 0, j = n - 1; i < n; j = i++) distances[j] = segmentDistanceSq2D(&pos.x, outline[j], outline[i], along[j]);
  if (insideOutline(outline, n, &pos.x)) return pos;
  int nearest = 0;
  for (int i = 1; i < n; ++i)
    if (distances[i] < distances[nearest]) nearest = i;
  Vec3 closest;
  lerp3(&closest.x, outline[nearest], outline[(nearest + 1) % n], along[nearest]);
  return closest;
}

namespace {

// Calls `visit` with each polygon of the tile whose quantized bounds touch the box, in tree order.
template <class Visit>
void visitPolygonsInBox(const dtMeshTile& tile, const Vec3& centre, const Vec3& halfExtents, Visit&& visit) {
  const dtMeshHeader& header = *tile.header;
  const float lo[3] = {centre.x - halfExtents.x, centre.y - halfExtents.y, centre.z - halfExtents.z};
  const float hi[3] = {centre.x + halfExtents.x, centre.y + halfExtents.y, centre.z + halfExtents.z};
  // The mesh is one tile, the cell (0, 0) of a grid of tiles its own size: a box must reach that cell.
  const float width = header.bmax[0] - header.bmin[0];
  const float depth = header.bmax[2] - header.bmin[2];
  if (std::floor((lo[0] - header.bmin[0]) / width) > 0 || std::floor((hi[0] - header.bmin[0]) / width) < 0 ||
      std::floor((lo[2] - header.bmin[2]) / depth) > 0 || std::floor((hi[2] - header.bmin[2]) / depth) < 0)
    return;
  unsigned short qlo[3], qhi[3];
  for (int a = 0; a < 3; ++a) {
    const float from = clampf(lo[a], header.bmin[a], header.bmax[a]) - header.bmin[a];
    const float to = clampf(hi[a], header.bmin[a], header.bmax[a]) - header.bmin[a];
    qlo[a] = static_cast<unsigned short>(static_cast<unsigned short>(header.bvQuantFactor * from) & 0xfffe);
    qhi[a] = static_cast<unsigned short>(static_cast<unsigned short>(header.bvQuantFactor * to + 1) | 1);
  }
  const dtBVNode* node = tile.bvTree;
  const dtBVNode* end = tile.bvTree + header.bvNodeCount;
  while (node < end) {
    const bool overlap = qlo[0] <= node->bmax[0] && qhi[0] >= node->bmin[0] && qlo[1] <= node->bmax[1] &&
                         qhi[1] >= node->bmin[1] && qlo[2] <= node->bmax[2] && qhi[2] >= node->bmin[2];
    const bool leaf = node->i >= 0;
    if (leaf && overlap) visit(static_cast<PolyIndex>(node->i));
    // A branch the box misses is skipped whole.
    node += (overlap || leaf) ? 1 : -node->i;
  }
}

}  // namespace

void MeshQueries::polygonsInBox(const Vec3& centre, const Vec3& halfExtents, std::vector<PolyIndex>& out) const {
  out.clear();
  visitPolygonsInBox(tile_, centre, halfExtents, [&](PolyIndex poly) { out.push_back(poly); });
}

std::optional<MeshPoint> MeshQueries::nearestInBox(const Vec3& centre, const Vec3& halfExtents) const {
  std::optional<MeshPoint> nearest;
  float best = std::numeric_limits<float>::max();
  const float climb = tile_.header->walkableClimb;
  visitPolygonsInBox(tile_, centre, halfExtents, [&](PolyIndex poly) {
    bool over = false;
    const Vec3 closest = closestOnPoly(poly, centre, &over);
    const float dx = centre.x - closest.x;
    const float dy = centre.y - closest.y;
    const float dz = centre.z - closest.z;
    float d = 0;
    if (over) {
      // Ground straight below or above, within a climb, beats nearer ground beside.
      d = std::abs(dy) - climb;
      d = d > 0 ? d * d : 0;
    } else {
      d = dx * dx + dy * dy + dz * dz;
    }
    if (d < best) {
      best = d;
      nearest = MeshPoint{closest, poly};
    }
  });
  return nearest;
}

MeshPoint MeshQueries::moveAlong(const MeshPoint& from, const Vec3& to) const {
  // A breadth-first search over the polygons near the straight step, which ends in the polygon
  // holding `to` or, failing that, at the nearest point on the walls it met.
  struct Node {
    PolyIndex poly;
    size_t parent;  // kMoveNodes for none
    bool closed;
  };
  Node nodes[kMoveNodes];
  size_t nodeCount = 0;
  auto nodeFor = [&](PolyIndex poly) -> Node* {
    for (size_t i = 0; i < nodeCount; ++i)
      if (nodes[i].poly == poly) return &nodes[i];
    if (nodeCount == kMoveNodes) return nullptr;
    nodes[nodeCount] = Node{poly, kMoveNodes, false};
    return &nodes[nodeCount++];
  };
  size_t queue[kMoveQueue];
  size_t queued = 0;
  Node* start = nodeFor(from.poly);
  start->closed = true;
  queue[queued++] = 0;

  float bestPos[3] = {from.position.x, from.position.y, from.position.z};
  float bestDistance = std::numeric_limits<float>::max();
  size_t bestNode = kMoveNodes;
  // Only edges near the segment from..to are crossed.
  float searchCentre[3];
  lerp3(searchCentre, &from.position.x, &to.x, 0.5f);
  const float dx = to.x - from.position.x;
  const float dy = to.y - from.position.y;
  const float dz = to.z - from.position.z;
  const float searchRadius = std::sqrt(dx * dx + dy * dy + dz * dz) / 2.0f + 0.001f;
  const float searchRadiusSq = searchRadius * searchRadius;

  while (queued > 0) {
    const size_t current = queue[0];
    for (size_t i = 0; i + 1 < queued; ++i) queue[i] = queue[i + 1];
    --queued;
    const dtPoly& poly = tile_.polys[nodes[current].poly];
    const int n = poly.vertCount;
    const float* outline[DT_VERTS_PER_POLYGON] = {};
    for (int i = 0; i < n; ++i) outline[i] = vertex(poly, i);
    if (insideOutline(outline, n, &to.x)) {
      bestNode = current;
      bestPos[0] = to.x;
      bestPos[1] = to.y;
      bestPos[2] = to.z;
      break;
    }
    for (int i = 0, j = n - 1; i < n; j = i++) {
      // One tile: a neighbour is inside it or there is none (a wall).
      const bool wall = poly.neis[j] == 0 || (poly.neis[j] & DT_EXT_LINK) != 0;
      float t = 0;
      if (wall) {
        const float d = segmentDistanceSq2D(&to.x, outline[j], outline[i], t);
        if (d < bestDistance) {
          lerp3(bestPos, outline[j], outline[i], t);
          bestDistance = d;
          bestNode = current;
        }
        continue;
      }
      Node* next = nodeFor(static_cast<PolyIndex>(poly.neis[j] - 1));
      if (!next || next->closed) continue;
      if (segmentDistanceSq2D(searchCentre, outline[j], outline[i], t) > searchRadiusSq) continue;
      if (queued < kMoveQueue) {
        next->parent = current;
        next->closed = true;
        queue[queued++] = static_cast<size_t>(next - nodes);
      }
    }
  }
  if (bestNode == kMoveNodes) return from;
  return {toVec3(bestPos), nodes[bestNode].poly};
}

bool MeshQueries::portal(PolyIndex from, PolyIndex to, Vec3& left, Vec3& right) const {
  const dtPoly& poly = tile_.polys[from];
  // The first edge shared with `to`, as the tile's links list them.
  for (int j = 0; j < poly.vertCount; ++j) {
    if (poly.neis[j] == 0 || (poly.neis[j] & DT_EXT_LINK) != 0 || poly.neis[j] - 1u != to) continue;
    left = toVec3(vertex(poly, j));
    right = toVec3(vertex(poly, (j + 1) % poly.vertCount));
    return true;
  }
  return false;
}

void MeshQueries::straightPath(const Vec3& start, const Vec3& end, std::span<const PolyIndex> corridor, size_t max,
                               std::vector<PathPoint>& out) const {
  out.clear();
  if (corridor.empty() || max == 0) return;
  // Adds a corner, or changes the last one when it is the same point; false when the path is full or ended.
  auto append = [&](const Vec3& p, bool isEnd, PolyIndex poly) {
    if (!out.empty() && samePoint(out.back().position, p)) {
      out.back().end = isEnd;
      out.back().poly = poly;
      return true;
    }
    out.push_back(PathPoint{p, poly, isEnd});
    return out.size() < max && !isEnd;
  };
  const Vec3 first = closestOnOutline(corridor.front(), start);
  const Vec3 last = closestOnOutline(corridor.back(), end);
  if (!append(first, false, corridor.front())) return;

  if (corridor.size() > 1) {
    // The funnel: its apex and the two sides, each with the corridor index it was set at.
    Vec3 apex = first, funnelLeft = first, funnelRight = first;
    size_t apexIndex = 0, leftIndex = 0, rightIndex = 0;
    PolyIndex leftPoly = corridor.front(), rightPoly = corridor.front();
    for (size_t i = 0; i < corridor.size(); ++i) {
      Vec3 left, right;
      if (i + 1 < corridor.size()) {
        if (!portal(corridor[i], corridor[i + 1], left, right)) {
          // A break in the corridor: the path ends on the last polygon it reached.
          append(closestOnOutline(corridor[i], end), false, corridor[i]);
          return;
        }
        // Starting on the first portal: it is behind already.
        float t = 0;
        if (i == 0 && segmentDistanceSq2D(&apex.x, &left.x, &right.x, t) < 0.001f * 0.001f) continue;
      } else {
        left = last;
        right = last;
      }
      const PolyIndex entered = i + 1 < corridor.size() ? corridor[i + 1] : kNoPoly;

      if (area2D(&apex.x, &funnelRight.x, &right.x) <= 0.0f) {
        if (samePoint(apex, funnelRight) || area2D(&apex.x, &funnelLeft.x, &right.x) > 0.0f) {
          funnelRight = right;
          rightPoly = entered;
          rightIndex = i;
        } else {
          // The right side crossed the left one: the left corner is the next one.
          apex = funnelLeft;
          apexIndex = leftIndex;
          if (!append(apex, leftPoly == kNoPoly, leftPoly)) return;
          funnelLeft = funnelRight = apex;
          leftIndex = rightIndex = apexIndex;
          i = apexIndex;
          continue;
        }
      }
      if (area2D(&apex.x, &funnelLeft.x, &left.x) >= 0.0f) {
        if (samePoint(apex, funnelLeft) || area2D(&apex.x, &funnelRight.x, &left.x) < 0.0f) {
          funnelLeft = left;
          leftPoly = entered;
          leftIndex = i;
        } else {
          apex = funnelRight;
          apexIndex = rightIndex;
          if (!append(apex, rightPoly == kNoPoly, rightPoly)) return;
          funnelLeft = funnelRight = apex;
          leftIndex = rightIndex = apexIndex;
          i = apexIndex;
          continue;
        }
      }
    }
  }
  append(last, true, kNoPoly);
}

}  // namespace engine::nav
