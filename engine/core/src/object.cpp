/*
 * Implements scene objects: a parent-child tree with names, tags, visibility, components and
 * cached world transforms. Changes are stored here and then reported to the World, which updates
 * its indexes and activates what has become visible. World transforms are worked out on demand, by
 * comparing stamps along the parent chain, while visibility is pushed down the tree when it
 * changes. ObjectRef keeps an id and a world serial instead of a pointer and resolves them through
 * the running engine.
 */
#include "engine/core/object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/world.h"

namespace engine {

ObjectRef::ObjectRef(const Object* object) {
  if (!object || object->isRemoved()) return;
  id_ = object->id();
  world_ = object->world().serial();
}

Object* ObjectRef::get() const {
  // The id is resolved anew on each call, so a reference to a removed object, or to one from a
  // world that is not current, reads as null instead of dangling.
  if (!id_) return nullptr;
  Engine* running = Engine::currentOrNull();
  if (!running || running->world().serial() != world_) return nullptr;
  return running->world().resolve(id_);
}

Object::Object(World& world, ObjectId id, uint64_t serial, std::string name)
    : world_(&world), plainScans_(&world.plainScans_), id_(id), serial_(serial), name_(std::move(name)) {}

Object::~Object() = default;

void Object::setName(std::string name) {
  if (name == name_) return;
  // The world needs the old name to find the index entry it has to move.
  std::string old = std::move(name_);
  name_ = std::move(name);
  world_->onNameChanged(*this, old);
}

void Object::setTag(std::string tag) {
  if (tag == tag_) return;
  std::string old = std::move(tag_);
  tag_ = std::move(tag);
  world_->onTagChanged(*this, old);
}

void Object::refreshShown(bool force) {
  const bool now = shownSelf_ && (!parent_ || parent_->shownInTree_);
  // An unchanged result ends the walk, since the subtree already agrees with it. force goes on
  // regardless, for trees whose flags were written directly, as in copies.
  if (now == shownInTree_ && !force) return;
  if (now != shownInTree_) world_->onStartGateChanged();
  shownInTree_ = now;
  for (Object* child : children_) child->refreshShown(force);
}

bool Object::shownByWalk() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->shownSelf_) return false;
  return true;
}

void Object::setShown(bool shown) {
  if (shown == shownSelf_) return;
  shownSelf_ = shown;
  // Must come before onShownChanged, which reads the refreshed state to decide on activation.
  refreshShown();
  world_->onShownChanged(*this);
}

Object* Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

bool Object::isDescendantOf(const Object* ancestor) const {
  for (const Object* o = parent_; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

void Object::setParent(Object* parent, bool keepWorld) {
  // A parent from this object's own subtree is refused: it would close a cycle, and walks up the
  // chain would not end.
  if (parent == parent_ || parent == this || (parent && parent->isDescendantOf(this))) return;
  // Read while the old parent is still linked; afterwards these would describe the new place.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  // Needed although the local values are the same: the new parent's stamp may happen to equal the
  // old one's, and placed() would then keep the old matrix.
  placementChanged();
  refreshShown();
  if (keepWorld) {
    setPosition(worldPos);
    setRotation(worldRot);
    // A world scale of 6 under a parent scale of 2 gives a local 3. A parent scale of 0 cannot be
    // divided out, so the world value is stored instead.
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
    setLocalScale(Vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z));
  }
  world_->onParentChanged(*this);
}

// Walks down one name per slash: "a/b" takes the first child a that is not removed, then its child
// b, and does not go back to try a second a. An empty path gives the object itself.
Object* Object::findChild(std::string_view path) const {
  const Object* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    for (const Object* child : at->children_)
      if (!child->removed_ && child->name_ == part) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Object*>(at);
}

// Brings the cached world transform up to date, parents first. It is stale if this object's
// placement version moved on, or if the parent's stamp is not the one it was built from. A moved
// ancestor is thus noticed on the next read, without visiting its descendants when it moves.
const Object& Object::placed() const {
  if (parent_) {
    const Object& p = parent_->placed();
    if (worldVersion_ != placementVersion_ || parentStamp_ != p.worldStamp_) refreshWorld();
  } else if (worldVersion_ != placementVersion_) {
    refreshWorld();
  }
  return *this;
}

void Object::refreshWorld() const {
  const Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1), localScale_);
  if (parent_) {
    const Object& p = *parent_;
    // Relies on placed() having refreshed the parent just before.
    parentStamp_ = p.worldStamp_;
    worldMatrix_ = p.worldMatrix_ * local;
    worldRotation_ = p.worldRotation_ * localRotation_;
    worldScale_ = p.worldScale_ * localScale_;
  } else {
    worldMatrix_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  worldVersion_ = placementVersion_;
  // The new stamp tells children and the cached inverse that their data is old.
  ++worldStamp_;
}

Mat4 Object::localToWorld() const { return placed().worldMatrix_; }

// Asks the parent alone, so this object's own matrix need not be rebuilt to read its position.
Vec3 Object::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }

Quat Object::rotation() const { return placed().worldRotation_; }

Vec3 Object::lossyScale() const { return placed().worldScale_; }

Vec3 Object::transformPoint(const Vec3& local) const { return Vec3(placed().worldMatrix_ * Vec4(local, 1)); }

Vec3 Object::inverseTransformPoint(const Vec3& world) const {
  // Must come first: it may change worldStamp_, which decides below whether the stored inverse can
  // be reused.
  placed();
  if (!inverseWorld_) inverseWorld_ = std::make_unique<InverseWorld>();
  if (inverseWorld_->stamp != worldStamp_) {
    inverseWorld_->matrix = glm::inverse(worldMatrix_);
    inverseWorld_->stamp = worldStamp_;
  }
  return Vec3(inverseWorld_->matrix * Vec4(world, 1));
}

void Object::setPosition(const Vec3& world) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world); }

void Object::setRotation(const Quat& world) {
  // world = parent * local, hence local = inverse(parent) * world; normalising keeps rounding
  // errors from adding up.
  setLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world);
}

void Object::lookAt(const Vec3& target, const Vec3& up) {
  const Vec3 dir = target - position();
  if (glm::dot(dir, dir) < 1e-12f) return;
  setRotation(lookRotation(dir, up));
}

Component* Object::addComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  // Set before the world is told, since onComponentAdded reads the owner and may call created() at
  // once.
  c->object_ = this;
  components_.push_back(std::move(component));
  world_->onComponentAdded(*c);
  return c;
}

void Object::removeComponent(Component* component) {
  if (!component || component->removed_ || &component->object() != this) return;
  // The component stays in components_, marked as removed, until the world's sweep frees it.
  world_->onComponentRemoved(*component);
}

}  // namespace engine
