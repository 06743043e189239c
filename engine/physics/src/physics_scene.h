#pragma once
// The simulated world: one record per object with physics components, mirrored into Bullet.
//
// Records are rebuilt in Bullet whenever what they are made of changes (components, fields,
// scale, enabled and shown states, body settings); a rebuild is cheap for one object and keeps
// the code that turns components into Bullet objects in one place. Between rebuilds only poses
// move.
#include <memory>
#include <unordered_map>
#include <vector>

#include "bullet_world.h"
#include "physics_records.h"

namespace engine {

struct RaycastHit;

class PhysicsScene {
 public:
  explicit PhysicsScene(const PhysicsSettings& settings);
  ~PhysicsScene();
  PhysicsScene(const PhysicsScene&) = delete;
  PhysicsScene& operator=(const PhysicsScene&) = delete;

  void setFixedStep(float seconds) { fixedStep_ = seconds; }

  void addCollider(Collider& collider);
  void removeCollider(Collider& collider);
  void addBody(Rigidbody& body);
  void removeBody(Rigidbody& body);

  // Brings Bullet up to date with every object: rebuilds, poses, velocities set by game code.
  void sync();
  // One fixed step: forces, simulation, dynamic poses written back, trigger contacts delivered.
  void step();
  // Builds the objects that joined since the last sync, then casts.
  bool raycast(const Ray& ray, float maxDistance, RaycastHit& out);

 private:
  ObjectRecord& recordOf(Object& object);
  void markDirty(ObjectRecord& record);
  void forgetIfEmpty(ObjectRecord& record);

  void syncRecord(ObjectRecord& record);
  bool changed(const ObjectRecord& record, const Vec3& scale) const;
  BodySettings settingsOf(const Rigidbody& body) const;
  void rebuild(ObjectRecord& record, bool shown, const Vec3& position, const Quat& rotation, const Vec3& scale);
  void buildBody(ObjectRecord& record, const btTransform& pose);
  void buildStandalone(ColliderRecord& collider, const btTransform& pose);
  void clear(ObjectRecord& record);
  void place(ObjectRecord& record, const Vec3& position, const Quat& rotation);
  void placeStandalones(ObjectRecord& record, const btTransform& pose);

  void applyForces();
  void writeBack();

  BulletWorld bullet_;  // first: destroyed after the records have left it
  float fixedStep_;
  Vec3 gravity_;
  std::vector<std::unique_ptr<ObjectRecord>> records_;  // in the order objects joined
  std::unordered_map<const Object*, ObjectRecord*> byObject_;
  std::vector<ObjectRecord*> dirty_;
  uint64_t nextId_ = 1;
};

}  // namespace engine
