#pragma once
// Colliders: the shapes that rays hit, that bodies collide with and that report trigger contacts.
//
// A collider follows its object's world position, rotation and lossy scale. On an object with a
// Rigidbody its solid shape is part of that body; otherwise the physics places it where its object
// is at the start of every physics step (so colliders moved by game code or agents are seen where
// they were at the latest step). Changes to fields, scale, the enabled flag and the shown state
// take effect at the next physics phase; a collider just added is there for ray casts at once.
// A collider on a hidden object, or a disabled one, is never hit and never touches anything.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

// A collider's shape in world units (its object's scale applied), placed at `center` along the
// object's axes from the object's origin.
struct ColliderGeometry {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vec3 center{0, 0, 0};
  Vec3 halfExtents{0, 0, 0};  // Box
  float radius = 0;           // Sphere, Capsule
  float height = 0;           // Capsule: end to end, caps included
  int axis = 1;               // Capsule: 0 x, 1 y, 2 z
  std::string mesh;           // Mesh: the name of a built-in primitive
  Vec3 meshScale{1, 1, 1};    // Mesh
};

class Collider : public Component {
 public:
  Vec3 center{0, 0, 0};  // offset of the shape in the object's space, before scale
  // A trigger blocks nothing and rays pass through it. It reports the begin of each contact
  // with a collider of another object to onTriggerEnter of every component on both objects.
  bool isTrigger = false;

  // The shape this collider has on an object of the given lossy scale.
  virtual ColliderGeometry geometry(const Vec3& lossyScale) const = 0;

  // Join and leave the running PhysicsSystem. A collider created while none runs is not simulated.
  void created() override;
  void removed() override;

 protected:
  template <class T>
  static void describeCollider(Fields<T>& f) {
    f.template field<Vec3>("center", &T::center).template field<bool>("isTrigger", &T::isTrigger);
  }
};

}  // namespace engine
