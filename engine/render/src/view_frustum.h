#pragma once
// The six planes of a view-projection, for dropping what a camera or shadow map cannot see.
#include "engine/core/math.h"

namespace engine {

class ViewFrustum {
 public:
  explicit ViewFrustum(const Mat4& viewProjection);
  // False only when the sphere lies wholly outside one plane.
  bool intersectsSphere(const Vec3& center, float radius) const;

 private:
  Vec4 planes_[6];
};

}  // namespace engine
