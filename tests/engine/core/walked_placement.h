#pragma once
// World placements as walking the parents computes them, product by product: what an object's
// kept placement must equal to the bit.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object.h"

namespace engine {

inline Mat4 walkedMatrix(const Object& o) {
  const Mat4 local = glm::translate(Mat4(1), o.localPosition()) * glm::mat4_cast(o.localRotation()) *
                     glm::scale(Mat4(1), o.localScale());
  return o.parent() ? walkedMatrix(*o.parent()) * local : local;
}
inline Quat walkedRotation(const Object& o) {
  return o.parent() ? walkedRotation(*o.parent()) * o.localRotation() : o.localRotation();
}
inline Vec3 walkedScale(const Object& o) { return o.parent() ? walkedScale(*o.parent()) * o.localScale() : o.localScale(); }
inline Vec3 walkedPosition(const Object& o) {
  return o.parent() ? Vec3(walkedMatrix(*o.parent()) * Vec4(o.localPosition(), 1)) : o.localPosition();
}

}  // namespace engine
