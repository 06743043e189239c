/*
 * Recomputes chosen floats of a finished Recast and Detour build in place, leaving the polygons
 * themselves alone. The compact heightfield's top, the plain detail triangles and the tile's
 * vertices are each redone by a separate function, to be called once the data it overwrites
 * exists. Vertices are derived from whole voxel coordinates, and the triangles from those
 * vertices.
 */
#include "portable_build.h"

#include <limits>

#include "mesh_math.h"

namespace engine::nav {
namespace {

// True when the segment a..b lies along one of the outline's edges (detail edge flag 1).
unsigned char outerEdgeFlag(const float* a, const float* b, const float* outline, int count) {
  constexpr float kOnEdgeSq = 0.001f * 0.001f;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    float t = 0;
    // Both ends must lie within 1 mm of the same edge, seen from above; ends on two different
    // edges make a diagonal, which gets 0. Distances are squared, hence the squared limit.
    if (segmentDistanceSq2D(a, &outline[j * 3], &outline[i * 3], t) < kOnEdgeSq &&
        segmentDistanceSq2D(b, &outline[j * 3], &outline[i * 3], t) < kOnEdgeSq)
      return 1;
  }
  return 0;
}

// Writes the triangles of the convex outline `local` (count corners) into `tris`, four bytes each.
// Recast walks the outline from its last corner: hull position k is corner k - 1.
void triangulateOutline(const float* local, int count, unsigned char* tris) {
  auto next = [count](int k) { return k + 1 < count ? k + 1 : 0; };
  auto prev = [count](int k) { return k > 0 ? k - 1 : count - 1; };
  auto corner = [count](int k) { return k > 0 ? k - 1 : count - 1; };
  auto at = [&](int k) { return &local[corner(k) * 3]; };
  int start = 0, left = 1, right = count - 1;
  float shortest = std::numeric_limits<float>::max();
  for (int k = 0; k < count; ++k) {
    const int p = prev(k), n = next(k);
    const float d = distance2D(at(p), at(k)) + distance2D(at(k), at(n)) + distance2D(at(n), at(p));
    // Strictly shorter, so the first of several equal ears wins and the result stays the same from
    // run to run.
    if (d < shortest) {
      start = k;
      left = n;
      right = p;
      shortest = d;
    }
  }
  auto emit = [&](int a, int b, int c) {
    tris[0] = static_cast<unsigned char>(corner(a));
    tris[1] = static_cast<unsigned char>(corner(b));
    tris[2] = static_cast<unsigned char>(corner(c));
    tris[3] = 0;
    tris += 4;
  };
  emit(start, left, right);
  // The first ear and one triangle per turn make count - 2. On a unit square the ear is corners 3,
  // 0, 2; both sides then tie, the right one is taken, and 0, 1, 2 closes the outline.
  while (next(left) != right) {
    const int nextLeft = next(left), nextRight = prev(right);
    const float viaLeft = distance2D(at(left), at(nextLeft)) + distance2D(at(nextLeft), at(right));
    const float viaRight = distance2D(at(right), at(nextRight)) + distance2D(at(left), at(nextRight));
    if (viaLeft < viaRight) {
      emit(left, nextLeft, right);
      left = nextLeft;
    } else {
      emit(left, nextRight, right);
      right = nextRight;
    }
  }
}

}  // namespace

void setCompactTop(rcCompactHeightfield& compact, const rcHeightfield& solid, int walkableHeight) {
  // With a top at 5 m, 10 voxels of 0.2 m raise it to 7 m.
  compact.bmax[1] = solid.bmax[1] + static_cast<float>(walkableHeight) * solid.ch;
}

void triangulatePlainDetails(const rcPolyMesh& polys, rcPolyMeshDetail& detail) {
  for (int i = 0; i < polys.npolys; ++i) {
    const unsigned short* poly = &polys.polys[i * polys.nvp * 2];
    int count = 0;
    while (count < polys.nvp && poly[count] != RC_MESH_NULL_IDX) ++count;
    const unsigned int* sub = &detail.meshes[i * 4];  // first vertex, vertices, first triangle, triangles
    // Only a mesh with exactly the polygon's corners and count - 2 triangles is redone, such as 4
    // vertices and 2 triangles for a quad. Others have added points and keep their triangles.
    if (count < 3 || sub[1] != static_cast<unsigned>(count) || sub[3] != static_cast<unsigned>(count - 2)) continue;
    // The triangulation works in the voxels' frame; the edge flags in the world's.
    float local[DT_VERTS_PER_POLYGON * 3];
    // Both arrays hold DT_VERTS_PER_POLYGON corners, so `polys.nvp` must not exceed that.
    float world[DT_VERTS_PER_POLYGON * 3];
    for (int k = 0; k < count; ++k) {
      const unsigned short* v = &polys.verts[poly[k] * 3];
      local[k * 3 + 0] = static_cast<float>(v[0]) * polys.cs;
      local[k * 3 + 1] = static_cast<float>(v[1]) * polys.ch;
      local[k * 3 + 2] = static_cast<float>(v[2]) * polys.cs;
      for (int a = 0; a < 3; ++a) world[k * 3 + a] = local[k * 3 + a] + polys.bmin[a];
    }
    unsigned char* tris = &detail.tris[sub[2] * 4];
    triangulateOutline(local, count, tris);
    for (int t = 0; t < count - 2; ++t) {
      unsigned char* tri = &tris[t * 4];
      const float* a = &world[tri[0] * 3];
      const float* b = &world[tri[1] * 3];
      const float* c = &world[tri[2] * 3];
      // Two bits per edge, in the order ab, bc, ca. In the square, triangle 0, 1, 2 has two outer
      // edges and a diagonal: 1 + 4 = 5.
      tri[3] = static_cast<unsigned char>(outerEdgeFlag(a, b, world, count) | outerEdgeFlag(b, c, world, count) << 2 |
                                          outerEdgeFlag(c, a, world, count) << 4);
    }
  }
}

void placeTileVertices(unsigned char* tileData, const rcPolyMesh& polys) {
  // The vertices follow the header, at four-byte alignment.
  constexpr size_t kHeaderSize = (sizeof(dtMeshHeader) + 3) & ~size_t{3};
  // The tile must hold at least `nverts` vertices in the same order as `polys`, since they are
  // overwritten by index. Voxel 10 at 0.3 m from a minimum of -5 lands at -2.
  float* verts = reinterpret_cast<float*>(tileData + kHeaderSize);
  for (int i = 0; i < polys.nverts; ++i) {
    const unsigned short* v = &polys.verts[i * 3];
    verts[i * 3 + 0] = polys.bmin[0] + static_cast<float>(v[0]) * polys.cs;
    verts[i * 3 + 1] = polys.bmin[1] + static_cast<float>(v[1]) * polys.ch;
    verts[i * 3 + 2] = polys.bmin[2] + static_cast<float>(v[2]) * polys.cs;
  }
}

}  // namespace engine::nav
