#pragma once
// What the physics keeps for each object with physics components, and what it built in Bullet.
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "collision_shapes.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

struct ObjectRecord;

// What a Bullet collision object stands for (its user pointer).
struct Target {
  ObjectRecord* record = nullptr;
  Collider* collider = nullptr;  // null: the record's body
  uint64_t id = 0;               // unique for the component's stay; orders contacts
  bool trigger = false;
  bool touchable = false;        // false for a body without solid colliders
};

struct ColliderRecord {
  Collider* component = nullptr;
  Target target;
  // As last built, to notice changes.
  ColliderGeometry geometry;
  bool enabled = false;
  bool trigger = false;
  BuiltShape shape;  // empty while the collider is off or its geometry is unusable
  // Its own collision object: every trigger, and the solid colliders of objects without a body.
  std::unique_ptr<btCollisionObject> standalone;
  std::vector<uint64_t> touching;  // a trigger's: ids of the targets inside it at the last step, sorted
};

struct BodySettings {
  float mass = 0, drag = 0, angularDrag = 0, fixedStep = 0;
  bool useGravity = false, isKinematic = false;
};

struct ObjectRecord {
  Object* object = nullptr;
  std::vector<std::unique_ptr<ColliderRecord>> colliders;  // in the order they joined
  Rigidbody* rigidbody = nullptr;
  uint64_t bodyId = 0;
  bool dirty = true;               // components came or went since the last build
  bool built = false;              // Bullet objects exist (the object was shown at the last build)
  bool reportedBadTransform = false;
  BodySettings bodySettings;       // as last built
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  Target bodyTarget;
  btVector3 angularVelocity{0, 0, 0};  // kept across rebuilds of the body
  // The object's pose as Bullet last took it or gave it.
  Vec3 position{0, 0, 0};
  Quat rotation = identityRotation();

  bool dynamic() const { return body && !bodySettings.isKinematic; }
};

}  // namespace engine
