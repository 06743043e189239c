#pragma once
// Bullet shapes made from collider geometry.
#include <memory>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/collider.h"

namespace engine {

// A shape with the triangle data a mesh shape reads from.
struct BuiltShape {
  std::unique_ptr<btTriangleMesh> triangles;
  std::unique_ptr<btCollisionShape> shape;
  explicit operator bool() const { return shape != nullptr; }
};

// The shape for `geometry` (centre excluded: the caller places it), or an empty one with
// `error` set when the geometry is not usable (non-positive or non-finite sizes, an unknown axis
// or mesh name).
BuiltShape makeShape(const ColliderGeometry& geometry, std::string& error);

// Equality that counts NaN as equal to NaN, so that a broken value is reported once, not at
// every step.
bool sameGeometry(const ColliderGeometry& a, const ColliderGeometry& b);
bool sameFloat(float a, float b);

}  // namespace engine
