#pragma once
// A sphere; it stays round, so the largest of the object's scale factors sizes it.
#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // before scale [> 0]

  static void describe(Fields<SphereCollider>& f);
  ColliderGeometry geometry(const Vec3& lossyScale) const override;
};

}  // namespace engine
