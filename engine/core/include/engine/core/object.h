#pragma once
// Scene objects: a name, a tag, a place in the hierarchy, a shown flag, a transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class World;

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  ObjectId id() const { return id_; }
  // Creation serial: unique for the run, increasing, the id written by dumps.
  uint64_t serial() const { return serial_; }
  World& world() const { return *world_; }

  const std::string& name() const { return name_; }
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  // Own flag; shown() is true only when this object and all its ancestors are shown.
  bool shownSelf() const { return shownSelf_; }
  bool shown() const { return *plainScans_ ? shownByWalk() : shownInTree_; }
  void setShown(bool shown);

  bool isRemoved() const { return removed_; }
  // Templates live outside every scene: never found, never updated.
  bool isTemplate() const { return template_; }
  bool survivesLoads() const { return survivesLoads_; }

  // Hierarchy.
  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  Object* root();
  // Keeps the world position and rotation when `keepWorld`; otherwise keeps the local values.
  void setParent(Object* parent, bool keepWorld = true);
  // A descendant by a '/'-separated path of names; reaches hidden objects.
  Object* findChild(std::string_view path) const;
  bool isDescendantOf(const Object* ancestor) const;

  // Transform.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    placementChanged();
  }
  void setLocalRotation(const Quat& r) {
    localRotation_ = r;
    placementChanged();
  }
  void setLocalScale(const Vec3& s) {
    localScale_ = s;
    placementChanged();
  }
  Vec3 position() const;
  Quat rotation() const;
  void setPosition(const Vec3& world);
  void setRotation(const Quat& world);
  Vec3 lossyScale() const;
  Mat4 localToWorld() const;
  Vec3 forward() const { return rotation() * kWorldForward; }
  Vec3 right() const { return rotation() * kWorldRight; }
  Vec3 up() const { return rotation() * kWorldUp; }
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  // Local direction to world by rotation only.
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
  // Faces `target` with world up; a zero direction keeps the rotation.
  void lookAt(const Vec3& target, const Vec3& up = kWorldUp);

  // Components.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T, class... Args>
  T* add(Args&&... args);
  Component* addComponent(std::unique_ptr<Component> component);
  template <class T>
  T* get() const;
  template <class T>
  std::vector<T*> getAll() const;
  // This object first, then descendants in hierarchy order.
  template <class T>
  T* getInChildren(bool includeHidden = false) const;
  template <class T>
  std::vector<T*> getAllInChildren(bool includeHidden = false) const;
  // Removes one component now (its removed moment runs); the memory goes at the end of the frame.
  void removeComponent(Component* component);

 private:
  friend class World;
  Object(World& world, ObjectId id, uint64_t serial, std::string name);
  template <class T>
  void collect(std::vector<T*>& out, bool includeHidden) const;
  template <class T>
  T* firstInTree(bool includeHidden) const;
  // Brings shownInTree_ of it and its descendants up to date; `force` walks the whole subtree
  // (a new tree), else the walk stops where nothing changes.
  void refreshShown(bool force = false);
  bool shownByWalk() const;
  // Its own placement changed; descendants find out when they are next read, so a move costs the
  // same whatever hangs below.
  void placementChanged() { ++placementVersion_; }
  // Brings worldMatrix_, worldRotation_ and worldScale_ up to date from the parent's, computed by
  // the same products, in the same order, as walking the parents each time would.
  const Object& placed() const;
  void refreshWorld() const;

  World* world_;
  const bool* plainScans_;  // the world's: look-ups walk everything, as before the indexes
  ObjectId id_;
  uint64_t serial_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool shownSelf_ = true;
  bool shownInTree_ = true;  // shownSelf_ of it and every ancestor, kept up to date on change
  bool removed_ = false;
  bool template_ = false;
  bool survivesLoads_ = false;
  Object* parent_ = nullptr;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_ = identityRotation();
  Vec3 localScale_{1, 1, 1};
  // The world placement is kept while neither the own placement (placementVersion_) nor the
  // parent's kept one (its worldStamp_, counting its recomputations) has changed since.
  uint32_t placementVersion_ = 1;
  mutable uint32_t worldVersion_ = 0;
  mutable uint32_t parentStamp_ = 0;
  mutable uint32_t worldStamp_ = 0;
  mutable Mat4 worldMatrix_{1};
  mutable Quat worldRotation_ = identityRotation();
  mutable Vec3 worldScale_{1, 1, 1};
  // The inverse of worldMatrix_ as of its recomputation `stamp`: made at the first inverse
  // placement asked of this object (a parent whose children are placed in world terms each frame).
  struct InverseWorld {
    uint32_t stamp = 0;
    Mat4 matrix{1};
  };
  mutable std::unique_ptr<InverseWorld> inverseWorld_;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args>
T* Object::add(Args&&... args) {
  return static_cast<T*>(addComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* Object::get() const {
  for (const auto& c : components_)
    if (!c->isRemoved())
      if (auto* t = detail::componentAs<T>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::getAll() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (!c->isRemoved())
      if (auto* t = detail::componentAs<T>(c.get())) out.push_back(t);
  return out;
}

template <class T>
void Object::collect(std::vector<T*>& out, bool includeHidden) const {
  if (!includeHidden && !shownSelf_) return;
  for (const auto& c : components_)
    if (!c->isRemoved())
      if (auto* t = detail::componentAs<T>(c.get())) out.push_back(t);
  for (const Object* child : children_) child->collect(out, includeHidden);
}

template <class T>
T* Object::firstInTree(bool includeHidden) const {
  if (!includeHidden && !shownSelf_) return nullptr;
  if (T* own = get<T>()) return own;
  for (const Object* child : children_)
    if (T* found = child->firstInTree<T>(includeHidden)) return found;
  return nullptr;
}

template <class T>
T* Object::getInChildren(bool includeHidden) const {
  if (!includeHidden && !shown()) return nullptr;
  return firstInTree<T>(includeHidden);
}

template <class T>
std::vector<T*> Object::getAllInChildren(bool includeHidden) const {
  std::vector<T*> out;
  if (!includeHidden && !shown()) return out;
  collect(out, includeHidden);
  return out;
}

}  // namespace engine
