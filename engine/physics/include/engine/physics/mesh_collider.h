#pragma once
// A triangle mesh of one of the built-in primitives, scaled by the object's scale:
//   "plane"  a 10 x 10 square in the object's x-z plane, centred, facing +y, as 10 x 10 quads
//   "box"    a 1 x 1 x 1 cube, centred
// Rays hit its triangles from either side. A mesh is static geometry: it may sit on an object
// without a body or with a kinematic one, but a dynamic body leaves it out (with an error).
#include <string>

#include "engine/physics/collider.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  std::string shape;  // "plane" or "box"

  static void describe(Fields<MeshCollider>& f);
  ColliderGeometry geometry(const Vec3& lossyScale) const override;
};

}  // namespace engine
