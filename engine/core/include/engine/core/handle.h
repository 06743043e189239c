#pragma once
// Generational handles: a handle to a removed object reads as empty instead of dangling.
#include <cstdint>
#include <functional>

namespace engine {

class Object;
class Component;

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 is never issued: a default id is empty
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// A reference to a scene object or template that outlives its target safely. It belongs to its
// object's world: it resolves only while that world's engine is the running one, and reads as
// empty in any other.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(const Object* object);  // NOLINT: references are taken from objects all the time
  Object* get() const;
  Object* operator->() const { return get(); }
  Object& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectId id() const { return id_; }
  friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.get() == b.get(); }

 private:
  ObjectId id_;
  uint32_t world_ = 0;  // the world's serial; 0 for an empty handle
};

}  // namespace engine

template <>
struct std::hash<engine::ObjectId> {
  size_t operator()(const engine::ObjectId& id) const noexcept {
    return (static_cast<size_t>(id.generation) << 32) ^ id.index;
  }
};
