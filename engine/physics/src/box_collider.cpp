#include "engine/physics/box_collider.h"

#include <glm/common.hpp>

namespace engine {

void BoxCollider::describe(Fields<BoxCollider>& f) {
  describeCollider(f);
  f.field("size", &BoxCollider::size);
}

ColliderGeometry BoxCollider::geometry(const Vec3& lossyScale) const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Box;
  g.center = center * lossyScale;
  g.halfExtents = size * glm::abs(lossyScale) * 0.5f;  // a mirrored object is still a box; a negative size is an error
  return g;
}

}  // namespace engine
