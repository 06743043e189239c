#pragma once
// An oriented box; the object's scale stretches it along the object's axes.
#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};  // edge lengths in the object's space, before scale [> 0]

  static void describe(Fields<BoxCollider>& f);
  ColliderGeometry geometry(const Vec3& lossyScale) const override;
};

}  // namespace engine
