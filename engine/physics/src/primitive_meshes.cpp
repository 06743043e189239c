/*
 * Builds triangle meshes for two named shapes, centred on the origin and scaled per axis: a flat
 * plane facing +y and a cube of side 1. Both are put together from quads of two triangles each,
 * with corners ordered so that faces point outwards.
 */
#include "primitive_meshes.h"

#include <array>

#include "bullet_math.h"

namespace engine {
namespace {

constexpr float kPlaneSize = 10;
constexpr int kPlaneCells = 10;

// Triangles wind so that (b - a) x (c - a) points out of the surface.
void addQuad(btTriangleMesh& mesh, const Vec3& scale, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  mesh.addTriangle(toBullet(a * scale), toBullet(b * scale), toBullet(c * scale));
  mesh.addTriangle(toBullet(a * scale), toBullet(c * scale), toBullet(d * scale));
}

std::unique_ptr<btTriangleMesh> plane(const Vec3& scale) {
  auto mesh = std::make_unique<btTriangleMesh>();
  // 10 / 10 gives cells of side 1, so the plane runs from -5 to 5 and has 100 quads, or 200
  // triangles, before scaling.
  const float cell = kPlaneSize / kPlaneCells;
  const float start = -kPlaneSize / 2;
  for (int i = 0; i < kPlaneCells; ++i)
    for (int j = 0; j < kPlaneCells; ++j) {
      const float x = start + static_cast<float>(i) * cell;
      const float z = start + static_cast<float>(j) * cell;
      addQuad(*mesh, scale, {x, 0, z}, {x, 0, z + cell}, {x + cell, 0, z + cell}, {x + cell, 0, z});
    }
  return mesh;
}

std::unique_ptr<btTriangleMesh> box(const Vec3& scale) {
  auto mesh = std::make_unique<btTriangleMesh>();
  // Corner i has x = bit 0, y = bit 1, z = bit 2.
  std::array<Vec3, 8> p;
  // For example i = 5 is binary 101: x and z are 0.5 and y is -0.5.
  for (int i = 0; i < 8; ++i) p[i] = Vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
  addQuad(*mesh, scale, p[0], p[4], p[6], p[2]);  // -x
  addQuad(*mesh, scale, p[1], p[3], p[7], p[5]);  // +x
  addQuad(*mesh, scale, p[0], p[1], p[5], p[4]);  // -y
  addQuad(*mesh, scale, p[2], p[6], p[7], p[3]);  // +y
  addQuad(*mesh, scale, p[0], p[2], p[3], p[1]);  // -z
  addQuad(*mesh, scale, p[4], p[5], p[7], p[6]);  // +z
  return mesh;
}

}  // namespace

std::unique_ptr<btTriangleMesh> primitiveTriangles(std::string_view name, const Vec3& scale) {
  if (name == "plane") return plane(scale);
  if (name == "box") return box(scale);
  return nullptr;
}

}  // namespace engine
