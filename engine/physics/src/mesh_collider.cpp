/*
 * Hands on the mesh name and the scale, sign included, as they are; makeShape() refuses an unknown
 * name or a zero factor.
 */
#include "engine/physics/mesh_collider.h"

namespace engine {

void MeshCollider::describe(Fields<MeshCollider>& f) {
  describeCollider(f);
  f.field("shape", &MeshCollider::shape);
}

ColliderGeometry MeshCollider::geometry(const Vec3& lossyScale) const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Mesh;
  g.center = center * lossyScale;
  g.mesh = shape;
  g.meshScale = lossyScale;
  return g;
}

}  // namespace engine
