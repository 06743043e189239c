/*
 * Describes a sphere collider's fields and turns them into scaled geometry.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SphereCollider::describe(Fields<SphereCollider>& f) {
  describeCollider(f);
  f.field("radius", &SphereCollider::radius);
}

ColliderGeometry SphereCollider::geometry(const Vec3& lossyScale) const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Sphere;
  g.center = center * lossyScale;
  // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, -3, 2) becomes
  // 1.5.
  g.radius = radius * std::max({std::abs(lossyScale.x), std::abs(lossyScale.y), std::abs(lossyScale.z)});
  return g;
}

}  // namespace engine
