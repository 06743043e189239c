/*
 * Mirrors objects that have colliders or a rigidbody into a Bullet world and carries the results
 * back. Joining and leaving components only edit the object's record and queue it in dirty_;
 * sync() then compares each record with its object and either rebuilds its Bullet objects or just
 * moves them. step() expects a sync() right before it: it applies forces, simulates, writes
 * dynamic poses back and reports trigger contacts. Records own the shapes and collision objects
 * while Bullet keeps raw pointers to them, so clear() takes objects out of the world before they
 * are destroyed.
 */
#include "physics_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bullet_math.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "ray_query.h"
#include "trigger_contacts.h"

namespace engine {
namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool usableTransform(const Vec3& position, const Quat& rotation, const Vec3& scale) {
  // A quaternion of almost zero length describes no rotation; a NaN or infinite part makes the
  // squared length non-finite and fails here too.
  const float length2 = glm::dot(rotation, rotation);
  return finite(position) && finite(scale) && std::isfinite(length2) && length2 > 1e-12f;
}

bool sameSettings(const BodySettings& a, const BodySettings& b) {
  return sameFloat(a.mass, b.mass) && sameFloat(a.drag, b.drag) && sameFloat(a.angularDrag, b.angularDrag) &&
         a.fixedStep == b.fixedStep && a.useGravity == b.useGravity && a.isKinematic == b.isKinematic;
}

std::string typeName(const Component& c) { return c.type() ? c.type()->name : std::string("Collider"); }

// A non-negative finite drag, or 0 with an error.
float checkedDrag(float drag, const char* field, const std::string& objectName) {
  if (std::isfinite(drag) && drag >= 0) return drag;
  log::error("Rigidbody on '" + objectName + "': " + field + " must be 0 or more, not " + formatGeneral(drag) +
             "; using 0");
  return 0;
}

// Bullet scales the velocity by (1 - damping)^dt each step; our drag divides it by (1 + drag dt).
float bulletDamping(float drag, float step) {
  if (drag <= 0) return 0;
  // Solves (1 - d)^step = 1 / (1 + drag * step) for d. With drag 2 and step 0.5 the wanted factor
  // is 1/2, so d = 1 - 0.5^2 = 0.75, and Bullet's 0.25^0.5 gives 1/2 again.
  return 1 - std::pow(1 / (1 + drag * step), 1 / step);
}

btTransform offset(const Vec3& center) { return btTransform(btQuaternion::getIdentity(), toBullet(center)); }

}  // namespace

PhysicsScene::PhysicsScene(const PhysicsSettings& settings)
    : bullet_(settings), fixedStep_(static_cast<float>(settings.fixedStep)), gravity_(settings.gravity) {}

PhysicsScene::~PhysicsScene() {
  // Empties the world while the records still own what it points to; the members are destroyed
  // only after this body.
  for (auto& record : records_) clear(*record);
}

// ---------------------------------------------------------------- components joining and leaving

ObjectRecord& PhysicsScene::recordOf(Object& object) {
  if (auto it = byObject_.find(&object); it != byObject_.end()) return *it->second;
  auto record = std::make_unique<ObjectRecord>();
  record->object = &object;
  // Stays valid after the move below and when records_ grows, because the record itself lives on
  // the heap.
  ObjectRecord& r = *record;
  records_.push_back(std::move(record));
  byObject_.emplace(&object, &r);
  // Queued by hand: a new record starts with dirty set, so markDirty() would return without
  // queuing it.
  dirty_.push_back(&r);
  return r;
}

void PhysicsScene::markDirty(ObjectRecord& record) {
  if (record.dirty) return;
  record.dirty = true;
  dirty_.push_back(&record);
}

// May destroy the record, so callers must not touch it afterwards. The raw pointers in dirty_ and
// byObject_ go first, since records_ is the owner.
void PhysicsScene::forgetIfEmpty(ObjectRecord& record) {
  if (!record.colliders.empty() || record.rigidbody) return;
  std::erase(dirty_, &record);
  byObject_.erase(record.object);
  std::erase_if(records_, [&](const auto& r) { return r.get() == &record; });
}

void PhysicsScene::addCollider(Collider& collider) {
  ObjectRecord& r = recordOf(collider.object());
  for (const auto& c : r.colliders)
    if (c->component == &collider) return;
  auto record = std::make_unique<ColliderRecord>();
  record->component = &collider;
  // Ids rise in joining order and outlive rebuilds. The target sits in a heap record, so its
  // address can serve as Bullet's user pointer while the vector grows.
  record->target = {&r, &collider, nextId_++, false, false};
  r.colliders.push_back(std::move(record));
  markDirty(r);
}

void PhysicsScene::removeCollider(Collider& collider) {
  auto it = byObject_.find(&collider.object());
  if (it == byObject_.end()) return;
  ObjectRecord& r = *it->second;
  auto c = std::find_if(r.colliders.begin(), r.colliders.end(), [&](const auto& x) { return x->component == &collider; });
  if (c == r.colliders.end()) return;
  clear(r);  // at once: rays must miss a removed collider
  // Destroys the record that owned the collision object, hence the clear() before it. The object's
  // other colliders left Bullet as well and are queued to be built again.
  r.colliders.erase(c);
  markDirty(r);
  forgetIfEmpty(r);
}

void PhysicsScene::addBody(Rigidbody& body) {
  ObjectRecord& r = recordOf(body.object());
  if (r.rigidbody == &body) return;
  if (r.rigidbody) {
    log::error("'" + body.object().name() + "' has a second Rigidbody; only the first moves it");
    return;
  }
  r.rigidbody = &body;
  // Drawn from the same counter as collider ids, so bodies and colliders can share one sorted list
  // of touching ids.
  r.bodyId = nextId_++;
  markDirty(r);
}

void PhysicsScene::removeBody(Rigidbody& body) {
  auto it = byObject_.find(&body.object());
  // A second Rigidbody that addBody() turned down is not the record's, so its removal changes
  // nothing.
  if (it == byObject_.end() || it->second->rigidbody != &body) return;
  ObjectRecord& r = *it->second;
  clear(r);
  r.rigidbody = nullptr;
  // Must follow clear(), which has just saved the body's spin here; otherwise a Rigidbody added
  // later would inherit it.
  r.angularVelocity.setZero();
  markDirty(r);
  forgetIfEmpty(r);
}

// ---------------------------------------------------------------- keeping Bullet up to date

void PhysicsScene::sync() {
  // Visits every record, not only the queued ones: moves, scaling, field edits and hiding are
  // noticed only by comparing.
  for (auto& record : records_) syncRecord(*record);
  dirty_.clear();
}

void PhysicsScene::syncRecord(ObjectRecord& r) {
  Object& o = *r.object;
  const bool shown = o.shown();
  if (!shown && !r.built && !r.dirty) return;  // stays out of Bullet until shown
  const Vec3 position = o.position();
  const Quat rotation = o.rotation();
  const Vec3 scale = o.lossyScale();
  if (!usableTransform(position, rotation, scale)) {
    if (!r.reportedBadTransform)
      log::error("physics: '" + o.name() + "' has a transform that is not finite; its colliders stay where they were");
    r.reportedBadTransform = true;
    // The dirty flag is left as it was, so a pending rebuild happens once the transform is usable
    // again.
    return;
  }
  r.reportedBadTransform = false;
  // A rebuild takes over pose and velocity as well, so nothing below is needed after it. A hidden
  // object that is dirty also goes this way: its fields are recorded but no Bullet objects are
  // made.
  if (r.dirty || shown != r.built || changed(r, scale)) {
    rebuild(r, shown, position, rotation, scale);
    return;
  }
  if (!r.built) return;
  // Exact comparison works because place(), rebuild() and writeBack() store the very values the
  // object held.
  if (position != r.position || rotation != r.rotation) place(r, position, rotation);
  if (r.dynamic() && r.rigidbody->velocityChanged_) {
    r.body->setLinearVelocity(toBullet(r.rigidbody->velocity_));
    // Bullet does not move a sleeping body, so a new velocity has to wake it.
    r.body->activate(true);
    r.rigidbody->velocityChanged_ = false;
  }
}

// Compares with the values stored at the last rebuild. Scale counts only through the geometry it
// yields, so an object with a body but no colliders is not rebuilt when scaled.
bool PhysicsScene::changed(const ObjectRecord& r, const Vec3& scale) const {
  for (const auto& c : r.colliders) {
    const Collider& component = *c->component;
    if (component.enabled() != c->enabled || component.isTrigger != c->trigger ||
        !sameGeometry(component.geometry(scale), c->geometry))
      return true;
  }
  return r.rigidbody && !sameSettings(settingsOf(*r.rigidbody), r.bodySettings);
}

BodySettings PhysicsScene::settingsOf(const Rigidbody& body) const {
  // The step is among the settings because damping is computed from it; a new step length
  // therefore rebuilds the bodies.
  return {body.mass, body.drag, body.angularDrag, fixedStep_, body.useGravity, body.isKinematic};
}

void PhysicsScene::rebuild(ObjectRecord& r, bool shown, const Vec3& position, const Quat& rotation, const Vec3& scale) {
  clear(r);
  r.dirty = false;
  r.built = shown;
  r.position = position;
  r.rotation = rotation;
  for (auto& c : r.colliders) {
    c->enabled = c->component->enabled();
    c->trigger = c->component->isTrigger;
    c->geometry = c->component->geometry(scale);
  }
  if (r.rigidbody) r.bodySettings = settingsOf(*r.rigidbody);
  if (shown) {
    for (auto& c : r.colliders) {
      if (!c->enabled) continue;
      std::string error;
      // Shapes come before any body, whose compound borrows them. One that fails stays empty and
      // is passed over below, while the object's other colliders are still built.
      c->shape = makeShape(c->geometry, error);
      if (!c->shape) log::error(typeName(*c->component) + " on '" + r.object->name() + "' is left out: " + error);
    }
    const btTransform pose = toBullet(position, rotation);
    // With a rigidbody, solid colliders merge into its compound and only triggers stand alone;
    // without one, all stand alone. A box and a trigger sphere on a body thus give two Bullet
    // objects.
    if (r.rigidbody) buildBody(r, pose);
    for (auto& c : r.colliders)
      if (c->shape && (c->trigger || !r.rigidbody)) buildStandalone(*c, pose);
  }
  // A trigger that is off starts afresh: its next contact is a new one.
  for (auto& c : r.colliders)
    if (!c->standalone || !c->trigger) c->touching.clear();
}

// Expects the shapes to be made and any former body to be gone. Works in three stages: compound
// and inertia, construction from checked settings, then joining the world with gravity and
// velocities.
void PhysicsScene::buildBody(ObjectRecord& r, const btTransform& pose) {
  Rigidbody& rb = *r.rigidbody;
  const std::string& name = r.object->name();
  const bool kinematic = rb.isKinematic;
  float mass = rb.mass;
  if (!std::isfinite(mass) || mass <= 0) {
    log::error("Rigidbody on '" + name + "': mass must be more than 0, not " + formatGeneral(mass) + "; using 1");
    mass = 1;
  }
  r.compound = std::make_unique<btCompoundShape>(false);
  for (const auto& c : r.colliders) {
    if (!c->shape || c->trigger) continue;
    // Only dynamic bodies refuse meshes; a kinematic one may carry them.
    if (!kinematic && c->geometry.kind == ColliderGeometry::Kind::Mesh) {
      log::error("MeshCollider on '" + name + "' is left out of its dynamic body: meshes are static geometry");
      continue;
    }
    // The compound keeps a bare pointer to the shape, which remains owned by its collider's
    // record.
    r.compound->addChildShape(offset(c->geometry.center), c->shape.shape.get());
  }
  // Without a solid child the inertia stays zero, the filters become kNone and the target is not
  // touchable: the body still moves, but rays and triggers pass it over.
  const bool solid = r.compound->getNumChildShapes() > 0;
  btVector3 inertia(0, 0, 0);
  if (!kinematic && solid) r.compound->calculateLocalInertia(mass, inertia);

  // Mass 0 is how Bullet marks a body that forces do not move. No motion state is given, so
  // writeBack() reads the pose from the body itself.
  btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0 : mass, nullptr, r.compound.get(), inertia);
  info.m_startWorldTransform = pose;
  info.m_linearDamping = bulletDamping(checkedDrag(rb.drag, "drag", name), fixedStep_);
  info.m_angularDamping = bulletDamping(checkedDrag(rb.angularDrag, "angularDrag", name), fixedStep_);
  r.body = std::make_unique<btRigidBody>(info);
  // Reuses the id from addBody(), so a trigger that already holds this body does not report it
  // again after a rebuild.
  r.bodyTarget = {&r, nullptr, r.bodyId, false, solid};
  r.body->setUserPointer(&r.bodyTarget);
  // Keeps Bullet from giving the body the world's gravity; its own is set after it joins, and is
  // zero with useGravity off.
  r.body->setFlags(r.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);

  int group = filter::kDynamicGroup;
  int mask = filter::kDynamicMask;
  if (kinematic) {
    r.body->setCollisionFlags(r.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Awake, so that Bullet derives its velocity from its moves and it wakes what it pushes.
    r.body->setActivationState(DISABLE_DEACTIVATION);
    // Filtered like the solid colliders of objects without a body.
    group = filter::kStaticGroup;
    mask = filter::kStaticMask;
  }
  if (!solid) group = mask = filter::kNone;
  bullet_.world.addRigidBody(r.body.get(), group, mask);
  r.body->setGravity(rb.useGravity && !kinematic ? toBullet(gravity_) : btVector3(0, 0, 0));
  if (!kinematic) {
    // velocity_ holds what the last step wrote back or game code set since, and clear() saved the
    // spin, so a rebuild in mid-flight keeps the motion.
    r.body->setLinearVelocity(toBullet(rb.velocity_));
    r.body->setAngularVelocity(r.angularVelocity);
  }
  // Nothing is left to hand over. For a kinematic body velocity_ itself remains, and is applied if
  // it is later made dynamic.
  rb.velocityChanged_ = false;
}

void PhysicsScene::buildStandalone(ColliderRecord& c, const btTransform& pose) {
  c.standalone = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *c.standalone;
  o.setCollisionShape(c.shape.shape.get());
  // The centre turns with the object: centre (1, 0, 0) on an object at (5, 0, 0) turned 90 degrees
  // about y ends up at (5, 0, -1).
  o.setWorldTransform(pose * offset(c.geometry.center));
  // Only standalone colliders are found through their own target; those inside a compound are
  // represented by bodyTarget.
  c.target.trigger = c.trigger;
  c.target.touchable = true;
  o.setUserPointer(&c.target);
  if (c.trigger) {
    o.setCollisionFlags(o.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Joins with an empty mask, because trigger contacts are looked up after the step by
    // findContactBegins() rather than by the simulation.
    bullet_.world.addCollisionObject(&o, filter::kTriggerGroup, filter::kNone);
  } else {
    bullet_.world.addCollisionObject(&o, filter::kStaticGroup, filter::kStaticMask);
  }
  // Bullet leaves sleeping objects' bounds alone; place() refreshes them when they move.
  o.setActivationState(ISLAND_SLEEPING);
}

// Leaves the dirty flag to the caller and keeps each trigger's touching list, so that a rebuild in
// place does not report the same contacts anew. Does no harm on a record that has nothing built.
void PhysicsScene::clear(ObjectRecord& r) {
  if (r.body) {
    r.angularVelocity = r.body->getAngularVelocity();
    bullet_.world.removeRigidBody(r.body.get());
    r.body.reset();
  }
  // The compound points to the colliders' shapes, so it goes before them.
  r.compound.reset();
  for (auto& c : r.colliders) {
    if (c->standalone) bullet_.world.removeCollisionObject(c->standalone.get());
    c->standalone.reset();
    c->shape = {};
  }
  r.built = false;
}

void PhysicsScene::place(ObjectRecord& r, const Vec3& position, const Quat& rotation) {
  r.position = position;
  r.rotation = rotation;
  const btTransform pose = toBullet(position, rotation);
  if (r.body) {
    r.body->setWorldTransform(pose);
    // A kinematic body keeps its interpolation pose, from which Bullet derives its velocity.
    if (r.dynamic()) {
      r.body->setInterpolationWorldTransform(pose);
      // Wakes the body, which may have lost its support by the move.
      r.body->activate(true);
    }
    // Rays and trigger lookups start from these bounds and may come before Bullet next refreshes
    // them.
    bullet_.world.updateSingleAabb(r.body.get());
  }
  placeStandalones(r, pose);
}

void PhysicsScene::placeStandalones(ObjectRecord& r, const btTransform& pose) {
  for (auto& c : r.colliders) {
    if (!c->standalone) continue;
    c->standalone->setWorldTransform(pose * offset(c->geometry.center));
    bullet_.world.updateSingleAabb(c->standalone.get());
  }
}

// ---------------------------------------------------------------- stepping

void PhysicsScene::step() {
  applyForces();
  // With 0 substeps Bullet advances by exactly the time passed in, in one step, instead of keeping
  // its own remainder.
  bullet_.world.stepSimulation(fixedStep_, 0, fixedStep_);
  writeBack();
  // Contacts are gathered in full before any handler runs, since handlers may add or remove
  // components and so change records_.
  std::vector<ContactBegin> begins;
  findContactBegins(bullet_.world, records_, begins);
  deliverContactBegins(begins);
}

void PhysicsScene::applyForces() {
  for (auto& r : records_) {
    if (!r->rigidbody || !r->built) continue;  // a hidden body keeps its force for when it is shown
    Rigidbody& rb = *r->rigidbody;
    // Skipping a zero force lets a resting body go on sleeping.
    if (rb.pendingForce_ == Vec3(0, 0, 0)) continue;
    if (r->dynamic()) {
      r->body->activate(true);
      r->body->applyCentralForce(toBullet(rb.pendingForce_));
    }
    // A force acts for one step only; with several steps in a frame, the first one uses it up. On
    // a kinematic body it is dropped.
    rb.pendingForce_ = Vec3(0, 0, 0);
  }
}

void PhysicsScene::writeBack() {
  for (auto& r : records_) {
    if (!r->dynamic()) continue;
    // Done for sleeping bodies too. It overwrites velocity_, so a velocity set by game code must
    // have reached the body through sync() before the step.
    r->rigidbody->velocity_ = toEngine(r->body->getLinearVelocity());
    if (!r->body->isActive()) continue;
    const btTransform& pose = r->body->getWorldTransform();
    Object& o = *r->object;
    o.setPosition(toEngine(pose.getOrigin()));
    o.setRotation(toEngine(pose.getRotation()));
    // Read back, so that the next sync sees a change only when game code moves the object.
    r->position = o.position();
    r->rotation = o.rotation();
    // Brings the object's triggers along before findContactBegins() tests them.
    placeStandalones(*r, pose);
  }
}

bool PhysicsScene::raycast(const Ray& ray, float maxDistance, RaycastHit& out) {
  // Handles only objects whose components came or went; a mere move reaches Bullet at the next
  // sync().
  for (ObjectRecord* r : std::vector<ObjectRecord*>(dirty_)) syncRecord(*r);
  dirty_.clear();
  return castRay(bullet_.world, ray, maxDistance, out);
}

}  // namespace engine
