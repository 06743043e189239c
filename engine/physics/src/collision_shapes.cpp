/*
 * Builds Bullet shapes from collider geometry in world units and compares such geometry.
 * makeShape() checks the values that the kind uses before it constructs anything, and each failure
 * returns an empty BuiltShape with the reason in error.
 */
#include "collision_shapes.h"

#include <algorithm>
#include <cmath>

#include "bullet_math.h"
#include "primitive_meshes.h"

namespace engine {
namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool positive(float v) { return std::isfinite(v) && v > 0; }
bool sameVec(const Vec3& a, const Vec3& b) { return sameFloat(a.x, b.x) && sameFloat(a.y, b.y) && sameFloat(a.z, b.z); }

// Bullet keeps a box's margin inside its extents; a margin thicker than a thin box would turn it
// inside out, so thin boxes get a thinner one.
void fitMargin(btBoxShape& box, const Vec3& halfExtents) {
  const float thinnest = std::min({halfExtents.x, halfExtents.y, halfExtents.z});
  // Half extents of (1, 0.02, 1) allow a margin of 0.005 at most; a thick box keeps the one Bullet
  // gave it.
  box.setMargin(std::min(box.getMargin(), thinnest * 0.25f));
}

std::unique_ptr<btCollisionShape> capsule(float radius, float height, int axis) {
  // Bullet wants the length between the cap centres, not end to end. Radius 0.5 and height 2 give
  // 1; height 0.8 would give -0.2 and is held at 0, a sphere.
  const float cylinder = std::max(0.0f, height - 2 * radius);
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
  return std::make_unique<btCapsuleShape>(radius, cylinder);
}

}  // namespace

BuiltShape makeShape(const ColliderGeometry& g, std::string& error) {
  BuiltShape out;
  // The centre is not part of the shape, but a bad one is refused here, before the caller places
  // anything with it.
  if (!finite(g.center)) {
    error = "its centre is not finite";
    return out;
  }
  switch (g.kind) {
    case ColliderGeometry::Kind::Box: {
      if (!positive(g.halfExtents.x) || !positive(g.halfExtents.y) || !positive(g.halfExtents.z)) {
        error = "its scaled size must be positive in every axis";
        return out;
      }
      auto box = std::make_unique<btBoxShape>(toBullet(g.halfExtents));
      fitMargin(*box, g.halfExtents);
      out.shape = std::move(box);
      return out;
    }
    case ColliderGeometry::Kind::Sphere:
      if (!positive(g.radius)) {
        error = "its scaled radius must be positive";
        return out;
      }
      out.shape = std::make_unique<btSphereShape>(g.radius);
      return out;
    case ColliderGeometry::Kind::Capsule:
      if (g.axis < 0 || g.axis > 2) {
        error = "its direction must be 0 (x), 1 (y) or 2 (z), not " + std::to_string(g.axis);
        return out;
      }
      // Height 0 passes, because capsule() turns it into a sphere.
      if (!positive(g.radius) || !std::isfinite(g.height) || g.height < 0) {
        error = "its scaled radius must be positive and its height not negative";
        return out;
      }
      out.shape = capsule(g.radius, g.height, g.axis);
      return out;
    case ColliderGeometry::Kind::Mesh: {
      // Negative factors are let through and mirror the mesh; a zero would flatten it.
      if (!finite(g.meshScale) || g.meshScale.x == 0 || g.meshScale.y == 0 || g.meshScale.z == 0) {
        error = "its scale must be finite and not zero";
        return out;
      }
      out.triangles = primitiveTriangles(g.mesh, g.meshScale);
      if (!out.triangles) {
        error = "it names no built-in mesh: '" + g.mesh + "' (expected \"plane\" or \"box\")";
        return out;
      }
      // The shape keeps a pointer to the triangles and does not own them, so they have to outlive
      // it. BuiltShape declares them first, which destroys them last.
      out.shape = std::make_unique<btBvhTriangleMeshShape>(out.triangles.get(), true);
      return out;
    }
  }
  error = "its kind is unknown";
  return out;
}

bool sameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Compares every field, including those the kind does not use. A field added to ColliderGeometry
// has to be added here too, or a change in it goes unnoticed.
bool sameGeometry(const ColliderGeometry& a, const ColliderGeometry& b) {
  return a.kind == b.kind && sameVec(a.center, b.center) && sameVec(a.halfExtents, b.halfExtents) &&
         sameFloat(a.radius, b.radius) && sameFloat(a.height, b.height) && a.axis == b.axis && a.mesh == b.mesh &&
         sameVec(a.meshScale, b.meshScale);
}

}  // namespace engine
