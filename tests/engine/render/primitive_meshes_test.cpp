/*
 * Checks the built-in meshes as plain vertex and index data, without drawing them. A mesh is built
 * by name into a MeshData, and the first test holds every listed name to the same rules for
 * winding, unit normals and bounds. The others pin down sizes, facing directions and the refusal
 * of unknown names.
 */
#include "primitive_meshes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// Works on each axis separately: (1, 5, 0) and (3, 2, 0) give a maximum of (3, 5, 0), which need
// not be a vertex. The mesh must have at least one vertex, because the first one is the starting
// value.
Vec3 extent(const MeshData& mesh, bool max) {
  Vec3 out = mesh.vertices.front().position;
  for (const MeshVertex& v : mesh.vertices) out = max ? glm::max(out, v.position) : glm::min(out, v.position);
  return out;
}

TEST(PrimitiveMeshes, EveryTriangleFacesTheWayItsNormalsPoint) {
  // Back faces are culled: a triangle wound the wrong way would vanish from the outside.
  for (std::string_view name : primitiveMeshNames()) {
    MeshData mesh;
    ASSERT_TRUE(buildPrimitiveMesh(name, mesh)) << name;
    ASSERT_FALSE(mesh.indices.empty()) << name;
    // The loop below reads three indices at a time and would run past the end on a remainder.
    ASSERT_EQ(mesh.indices.size() % 3, 0u) << name;
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
      const MeshVertex& a = mesh.vertices[mesh.indices[i]];
      const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
      const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
      // The cross product points towards the side from which a, b, c run counter-clockwise:
      // (0,0,0), (1,0,0), (0,1,0) give (0,0,1). A triangle without area gives zero and fails the
      // strict comparison too.
      const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      ASSERT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0) << name << " triangle " << i / 3;
    }
    for (const MeshVertex& v : mesh.vertices) ASSERT_NEAR(glm::length(v.normal), 1, 1e-4) << name;
    // The bounding sphere must hold every vertex, and the small slack covers rounding.
    for (const MeshVertex& v : mesh.vertices)
      ASSERT_LE(glm::length(v.position - mesh.boundsCenter), mesh.boundsRadius + 1e-5f) << name;
  }
}

TEST(PrimitiveMeshes, SizesAreTheDocumentedOnes) {
  struct Expected {
    std::string_view name;
    Vec3 min, max;
  };
  const Expected expected[] = {
      {"cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"pyramid", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"wedge", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"torus", {-0.5f, -0.15f, -0.5f}, {0.5f, 0.15f, 0.5f}},
      {"plane", {-5, 0, -5}, {5, 0, 5}},
      {"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
  };
  // A newly listed primitive fails here until it gets a row in the table.
  ASSERT_EQ(std::size(expected), primitiveMeshNames().size());
  for (const Expected& e : expected) {
    MeshData mesh;
    ASSERT_TRUE(buildPrimitiveMesh(e.name, mesh)) << e.name;
    const Vec3 lo = extent(mesh, false), hi = extent(mesh, true);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(lo[axis], e.min[axis], 1e-3) << e.name << " axis " << axis;
      EXPECT_NEAR(hi[axis], e.max[axis], 1e-3) << e.name << " axis " << axis;
    }
  }
}

TEST(PrimitiveMeshes, FlatShapesFaceTheirDocumentedWay) {
  MeshData plane, quad, wedge;
  ASSERT_TRUE(buildPrimitiveMesh("plane", plane));
  for (const MeshVertex& v : plane.vertices) EXPECT_EQ(v.normal, Vec3(0, 1, 0));
  ASSERT_TRUE(buildPrimitiveMesh("quad", quad));
  for (const MeshVertex& v : quad.vertices) EXPECT_EQ(v.normal, Vec3(0, 0, -1));
  // Seen from -z the quad's texture reads the right way round: u grows with x, v with y.
  for (const MeshVertex& v : quad.vertices) {
    // The quad's left edge at x = -0.5 gives u = 0 and its right edge at 0.5 gives u = 1.
    EXPECT_FLOAT_EQ(v.uv.x, v.position.x + 0.5f);
    EXPECT_FLOAT_EQ(v.uv.y, v.position.y + 0.5f);
  }
  // The wedge's slope rises towards -z.
  ASSERT_TRUE(buildPrimitiveMesh("wedge", wedge));
  for (const MeshVertex& v : wedge.vertices) {
    // Picks the top vertices, at height 0.5, which must all lie on the -z side.
    if (v.position.y > 0.49f) {
      EXPECT_NEAR(v.position.z, -0.5f, 1e-5);
    }
  }
}

TEST(PrimitiveMeshes, UnknownNamesBuildNothing) {
  MeshData mesh;
  EXPECT_FALSE(buildPrimitiveMesh("teapot", mesh));
  EXPECT_FALSE(buildPrimitiveMesh("", mesh));
  // Names are case-sensitive: "cube" is known, this is not.
  EXPECT_FALSE(buildPrimitiveMesh("Cube", mesh));
}

}  // namespace
}  // namespace engine
