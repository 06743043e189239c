#pragma once
// A capsule along one of the object's axes: the scale along that axis stretches its height, the
// larger of the other two its radius, so it stays round.
#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;  // before scale [> 0]
  float height = 2;     // end to end, caps included, before scale; below 2 x radius it is a sphere
  int direction = 1;    // the axis it lies along: 0 x, 1 y, 2 z

  static void describe(Fields<CapsuleCollider>& f);
  ColliderGeometry geometry(const Vec3& lossyScale) const override;
};

}  // namespace engine
