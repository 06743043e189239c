#pragma once
// The world: every live object, the templates, look-ups, copies, removal and the routines.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

// Loads templates by name for the world (the data module reads them from files).
class TemplateSource {
 public:
  virtual ~TemplateSource() = default;
  // Builds the template's object tree into `world` as a template; null with a logged error if it fails.
  virtual Object* loadTemplate(World& world, std::string_view name) = 0;
};

class Engine;

// Calls that run the objects' code (copies, activation, removal) run it in the world's engine.
class World {
 public:
  explicit World(Engine& engine);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The engine this world belongs to: its systems, services and clock.
  Engine& engine() const { return *engine_; }
  // Unique among the worlds of this process, never reused: handles remember it.
  uint32_t serial() const { return serial_; }

  // ---- creation
  // An empty, shown object (at the root when `parent` is null).
  Object* create(std::string name, Object* parent = nullptr);
  // A copy of `original` (template or live object) placed at a world position and rotation.
  // With a parent: kept at that world placement when `keepWorld`, else the values become local.
  // The copy's created moments run inside this call.
  Object* instantiate(const Object& original, const Vec3& position, const Quat& rotation,
                      Object* parent = nullptr, bool keepWorld = true);
  // A copy under `parent` that keeps its own local layout values (or its world placement when
  // `keepWorld`).
  Object* instantiate(const Object& original, Object* parent, bool keepWorld);
  // A template by name, loaded on first use; null when there is none.
  Object* findTemplate(std::string_view name);
  Object* instantiate(std::string_view templateName, const Vec3& position, const Quat& rotation);
  void setTemplateSource(TemplateSource* source) { templateSource_ = source; }

  // ---- look-ups: only effectively shown objects, in creation order
  Object* findByName(std::string_view name) const;
  Object* findWithTag(std::string_view tag) const;
  std::vector<Object*> findAllWithTag(std::string_view tag) const;
  // Calls `visit` with each object findAllWithTag lists, in its order, without making the list;
  // `visit` must not make, tag or remove objects.
  template <class Visit>
  void forEachWithTag(std::string_view tag, Visit&& visit) const;
  size_t countWithTag(std::string_view tag) const;
  // The one with the tag nearest to `point` (the earliest made among equally near ones).
  Object* findNearestWithTag(std::string_view tag, const Vec3& point) const;
  template <class T>
  T* findComponent() const;
  template <class T>
  std::vector<T*> findAllComponents() const;
  // The same list into `out` (cleared first), so that a caller each frame can keep its buffer.
  template <class T>
  void findAllComponents(std::vector<T*>& out) const;
  // Live components of exactly type T (not derived types), shown or not, in the order
  // findAllComponents lists them. With plain scans, the list is made anew by each call.
  template <class T>
  const std::vector<Component*>& componentsOfExactType() const;
  // Every live object, shown or not, in creation order (dumps, inspectors).
  std::vector<Object*> allObjects() const;
  // By a '/'-separated path from a root object's name; reaches hidden objects.
  Object* findByPath(std::string_view path) const;
  Object* findBySerial(uint64_t serial) const;

  // Look-ups answered by walking every object and its parents, as they were before the indexes:
  // the same answers, slower. The reference the benchmarks measure the indexes against.
  void setPlainScans(bool on) { plainScans_ = on; }
  bool plainScans() const { return plainScans_; }

  // ---- removal
  void destroy(Object* object);  // now: handles read empty at once
  void destroyAtEndOfFrame(Object* object);
  void destroyAfter(Object* object, double gameSeconds);
  void keepAcrossLoads(Object* object);
  // Removes every object that does not survive loads (a scene load).
  void clearScene();
  // Removes everything: objects, survivors, templates and waiting routines (the engine's end).
  void clearAll();

  // ---- frame phases (driven by the engine)
  void runStarts();
  void runUpdates();
  void runLateUpdates();
  void runGui();
  void resumeRoutines();      // game-time waits, next-frame waits, repeats, delayed removals
  void resumeEndOfFrame();    // end-of-frame waits
  void finishFrame();         // end-of-frame removals and freeing

  // ---- building (loaders)
  // While building, components added to new objects wait for activate() for their created moment.
  void beginBuild() { ++building_; }
  void endBuild() { --building_; }
  // Runs created moments of shown, not yet created components under `root`, in hierarchy order.
  void activate(Object* root);
  Object* makeTemplateRoot(std::string name);
  // A template made as a copy of another (a variant), to be changed by its loader.
  Object* copyAsTemplate(const Object& original, std::string name);

  // ---- time the world runs on, set by the engine each frame
  void setClock(double gameTime, uint64_t frame) {
    gameTime_ = gameTime;
    frame_ = frame;
  }
  double gameTime() const { return gameTime_; }
  uint64_t frame() const { return frame_; }

  // ---- internal: objects, components and routines report to their world
  Object* resolve(ObjectId id) const;
  void onNameChanged(Object& o, const std::string& oldName);
  void onTagChanged(Object& o, const std::string& oldTag);
  void onShownChanged(Object& o);
  void onComponentAdded(Component& c);
  void onComponentRemoved(Component& c);
  void onParentChanged(Object& o);
  // Something that may let a waiting component start (an object's effective visibility, a
  // component switched on or off, a removal) changed.
  void onStartGateChanged() { ++startGateChanges_; }
  void scheduleWait(Routine::Handle h, WaitKind kind, double seconds);
  void adoptRoutine(Routine::Handle h, Component& owner);
  void cancelRoutine(Routine::Handle h);
  void addRepeat(Component& owner, float delay, float interval, std::function<void()> fn);
  size_t waitingRoutines() const { return waiting_.size(); }

  // The world of the running engine.
  static World& current();
  static World* currentOrNull();

 private:
  struct Slot {
    std::unique_ptr<Object> object;
    uint32_t generation = 1;
  };
  struct Waiting {
    Routine::Handle handle;
    WaitKind kind;
    double start;
    double seconds;
    uint64_t frame;
  };
  struct Repeat {
    Component* owner;
    uint64_t ownerSerial;
    double nextDue;
    double interval;
    std::function<void()> fn;
    uint64_t lastFrame;
  };
  struct Delayed {
    ObjectRef object;
    double due;
  };
  using Index = std::unordered_map<std::string, std::vector<Object*>>;
  // Per exact component type, its live components in the order a scan of every object meets them.
  using ComponentIndex = std::unordered_map<std::type_index, std::vector<Component*>*>;
  using IsA = bool (*)(const Component*);

  Object* newObject(std::string name);
  Object* copyTree(const Object& original, std::unordered_map<const Object*, Object*>& map, bool asTemplate);
  void copyFields(const std::unordered_map<const Object*, Object*>& map);
  void placeCopy(Object* copy, Object* parent, bool keepWorld, const Vec3* position, const Quat* rotation);
  void destroyTree(Object* object);
  void queueStart(Component& c);  // after its created moment: starts at the next start pass
  void sweepRemoved();
  static void indexInsert(Index& index, const std::string& key, Object* o);
  static void indexErase(Index& index, const std::string& key, Object* o);
  // Takes every object of `gone` out of the index by `key`, in one pass per list.
  void indexEraseAll(Index& index, std::string Object::*key, const std::vector<Object*>& gone);
  bool routineOwnerGone(const Routine::Handle& h) const;
  void indexComponent(Component& c);
  void unindexComponent(Component& c);
  const std::vector<Component*>& componentsOfExactType(std::type_index type) const;
  // The lists of the exact types that are a kind of the queried type.
  const std::vector<const std::vector<Component*>*>& listsOfKind(std::type_index query, IsA isA) const;
  Component* firstShownComponent(std::type_index query, IsA isA) const;
  void collectShownComponents(std::type_index query, IsA isA, std::vector<Component*>& out) const;

  friend class Object;
  template <class T>
  std::vector<T*> scanComponents(bool first) const;

  Engine* engine_;
  uint32_t serial_;
  bool plainScans_ = false;
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  uint64_t nextSerial_ = 1;
  uint64_t nextComponentSerial_ = 1;
  std::vector<Object*> objects_;  // live, non-template, in creation order
  Index byName_;
  Index byTag_;
  ComponentIndex byType_;
  std::deque<std::vector<Component*>> typeLists_;  // stable: the index points into it
  struct KindLists {
    std::vector<int8_t> verdicts;  // per typeLists_ entry: -1 not known yet, 0 no, 1 yes
    std::vector<const std::vector<Component*>*> lists;
  };
  mutable std::unordered_map<std::type_index, KindLists> kinds_;
  mutable std::vector<Component*> scanned_;  // componentsOfExactType's answer with plain scans
  mutable std::vector<Component*> found_;    // findAllComponents' buffer
  std::unordered_map<std::string, Object*> templates_;
  TemplateSource* templateSource_ = nullptr;

  // Components waiting for their start, with the count of gate changes at which each was last
  // found unable to start: while the count stays there, it still cannot.
  struct PendingStart {
    Component* component;
    uint64_t blockedAt;
  };
  static constexpr uint64_t kNotChecked = ~uint64_t{0};
  std::vector<PendingStart> pendingStarts_;
  std::vector<PendingStart> startBatch_;
  uint64_t startGateChanges_ = 0;
  // The gate count at which every waiting start was last found blocked; kNotChecked once one is
  // queued or the check found one that may start.
  uint64_t settledAt_ = kNotChecked;
  // Started components, in start order, less those whose type has no such moment.
  std::vector<Component*> updating_;
  std::vector<Component*> lateUpdating_;
  std::vector<Component*> gui_;
  std::vector<std::unique_ptr<Object>> graveyard_;
  // Kept so that activating and removing trees allocate nothing once they have grown. Nested
  // activations stack their children above their caller's; a nested removal takes an empty list.
  std::vector<Object*> activating_;
  std::vector<Object*> subtreeBuffer_;
  std::vector<Object*> eraseBuffer_;  // indexEraseAll's objects by key
  std::vector<Object*> withRemovedComponents_;
  std::vector<ObjectRef> endOfFrameRemovals_;
  std::vector<Delayed> delayedRemovals_;
  std::vector<Waiting> waiting_;
  std::vector<Waiting> waitBatch_;  // resumeRoutines trades buffers with waiting_
  std::vector<Repeat> repeats_;
  bool sweepNeeded_ = false;
  int building_ = 0;
  double gameTime_ = 0;
  uint64_t frame_ = 0;
};

template <class T>
const std::vector<Component*>& World::componentsOfExactType() const {
  return componentsOfExactType(typeid(T));
}

template <class Visit>
void World::forEachWithTag(std::string_view tag, Visit&& visit) const {
  if (plainScans_) {
    for (Object* o : objects_)
      if (!o->removed_ && o->shown() && o->tag_ == tag) visit(o);
    return;
  }
  auto it = byTag_.find(std::string(tag));
  if (it == byTag_.end()) return;
  for (Object* o : it->second)
    if (o->shown()) visit(o);
}

template <class T>
std::vector<T*> World::scanComponents(bool first) const {
  std::vector<T*> out;
  for (Object* o : objects_) {
    if (o->removed_ || !o->shown()) continue;
    for (const auto& c : o->components_)
      if (!c->isRemoved())
        if (auto* t = dynamic_cast<T*>(c.get())) {
          out.push_back(t);
          if (first) return out;
        }
  }
  return out;
}

template <class T>
T* World::findComponent() const {
  if (plainScans_) {
    const std::vector<T*> found = scanComponents<T>(true);
    return found.empty() ? nullptr : found.front();
  }
  Component* c = firstShownComponent(typeid(T), [](const Component* x) { return dynamic_cast<const T*>(x) != nullptr; });
  return c ? dynamic_cast<T*>(c) : nullptr;
}

template <class T>
std::vector<T*> World::findAllComponents() const {
  std::vector<T*> out;
  findAllComponents(out);
  return out;
}

template <class T>
void World::findAllComponents(std::vector<T*>& out) const {
  if (plainScans_) {
    out = scanComponents<T>(false);
    return;
  }
  found_.clear();
  collectShownComponents(typeid(T), [](const Component* x) { return dynamic_cast<const T*>(x) != nullptr; }, found_);
  out.clear();
  out.reserve(found_.size());
  for (Component* c : found_) out.push_back(dynamic_cast<T*>(c));
}

}  // namespace engine
