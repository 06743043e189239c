#pragma once
// Components: the game's behaviour, attached to scene objects and called at the object's moments.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class Object;
class Routine;
struct ComponentType;

// True when `component` is still attached to `owner` with the same serial.
bool componentAlive(const Object* owner, const Component* component, uint64_t serial);

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  // Moments, in the order an object meets them.
  virtual void created() {}     // inside the load or copy that made the object shown
  virtual void start() {}       // first frame after creation, before its first update
  // A type that leaves one of these three as it is gets called no more for it: the default marks
  // the component, and the world drops it from that phase's list.
  virtual void update() { noUpdate_ = true; }          // each frame, enabled on a shown object
  virtual void lateUpdate() { noLateUpdate_ = true; }  // after every update and the routines they ran
  virtual void onGui() { noGui_ = true; }              // immediate-mode interface pass; may run more than once a frame
  virtual void onTriggerEnter(Object& /*other*/) {}
  virtual void removed() {}     // the object or component is going away
  // Engine components react to being switched on or off (sources replay, agents stop).
  virtual void enabledChanged() {}

  Object& object() const { return *object_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and on an effectively shown object.
  bool active() const;
  bool hasStarted() const { return started_; }
  bool isRemoved() const { return removed_; }
  uint64_t serial() const { return serial_; }
  // The registered type, or null for a type that was never registered.
  const ComponentType* type() const { return type_; }

  // Runs the routine at once up to its first wait; it then belongs to this component's object
  // and ends with it.
  void startRoutine(Routine&& routine);
  // Calls `fn` after `delay` game seconds, then every `interval`, until the object goes.
  void repeat(float delay, float interval, std::function<void()> fn);

 private:
  friend class Object;
  friend class World;
  friend class ComponentRegistry;
  Object* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  uint64_t serial_ = 0;
  bool enabled_ = true;
  bool createdDone_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool removed_ = false;
  bool noUpdate_ = false;
  bool noLateUpdate_ = false;
  bool noGui_ = false;
};

namespace detail {

// `dynamic_cast<T*>`, with the answer "not a T" remembered per dynamic type: walks over an
// object's components mostly meet other types, and a remembered miss costs a compare instead of
// a cast. The answer depends on the type alone, so it is always what the cast gives; two types
// sharing a slot only cost a cast again.
template <class T>
T* componentAs(Component* c) {
  static thread_local std::array<const std::type_info*, 64> notA{};
  const std::type_info* type = &typeid(*c);
  const size_t slot = (reinterpret_cast<uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >> 58;
  if (notA[slot] == type) return nullptr;
  T* t = dynamic_cast<T*>(c);
  if (!t) notA[slot] = type;
  return t;
}

}  // namespace detail

// A reference to a component that reads as empty once the component or its object is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* component) { reset(component); }  // NOLINT
  T* get() const {
    if (!component_) return nullptr;
    return componentAlive(owner_.get(), component_, serial_) ? component_ : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset(T* component) {
    component_ = component;
    owner_ = component ? &static_cast<Component*>(component)->object() : nullptr;
    serial_ = component ? static_cast<Component*>(component)->serial() : 0;
  }
  ObjectRef owner() const { return owner_; }

 private:
  T* component_ = nullptr;
  ObjectRef owner_;
  uint64_t serial_ = 0;
};

}  // namespace engine
