/*
 * Registers the capsule's fields and sizes it in world units from the object's scale.
 */
#include "engine/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CapsuleCollider::describe(Fields<CapsuleCollider>& f) {
  describeCollider(f);
  f.field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}

ColliderGeometry CapsuleCollider::geometry(const Vec3& lossyScale) const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Capsule;
  g.center = center * lossyScale;
  g.axis = direction;
  // Leaves before s[direction] could index outside the vector.
  if (direction < 0 || direction > 2) return g;  // reported when the shape is made
  const Vec3 s = glm::abs(lossyScale);
  // The two axes across the capsule. For direction 1 they are 2 and 0: with scale (2, 3, -4),
  // radius 0.5 becomes 2 and height 2 becomes 6.
  const int a = (direction + 1) % 3;
  const int b = (direction + 2) % 3;
  g.radius = radius * std::max(s[a], s[b]);
  g.height = height * s[direction];
  return g;
}

}  // namespace engine
