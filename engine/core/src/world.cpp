/*
 * Manages an engine's objects through creation, copying, activation, look-ups, frame callbacks,
 * routines and removal. Objects sit in slots addressed by index and generation, with name, tag and
 * component type indexes kept in creation order. A component gets created() once its object is
 * shown, waits in pendingStarts_ for start(), then joins the update lists. Destroying an object
 * marks it as removed and parks it in graveyard_, so pointers held by running loops stay valid
 * until sweepRemoved purges the lists and frees memory and slots.
 */
#include "engine/core/world.h"

#include <algorithm>

#include <atomic>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace engine {
namespace {
// Tells worlds apart, so that an ObjectRef made in one does not resolve in another; atomic because
// engines may be made on several threads.
std::atomic<uint32_t> gNextWorldSerial{1};
// Game time is a sum of frame durations; a wait of 1 s over 60 frames of 1/60 s must end on frame 60.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

World& World::current() { return Engine::current().world(); }
World* World::currentOrNull() {
  Engine* e = Engine::currentOrNull();
  return e ? &e->world() : nullptr;
}

World::World(Engine& engine) : engine_(&engine), serial_(gNextWorldSerial++) {}

World::~World() { clearAll(); }

void World::clearAll() {
  // Suspended routines go first, as their locals may refer to objects destroyed below.
  for (auto& w : waiting_) w.handle.destroy();
  waiting_.clear();
  repeats_.clear();
  delayedRemovals_.clear();
  endOfFrameRemovals_.clear();
  // Walks a copy, because a removed() handler may create objects and so grow objects_. Children go
  // with their roots.
  for (Object* o : std::vector<Object*>(objects_))
    if (!o->parent() && !o->isRemoved()) destroyTree(o);
  for (auto& [name, t] : templates_) destroyTree(t);
  templates_.clear();
  pendingStarts_.clear();
  updating_.clear();
  lateUpdating_.clear();
  gui_.clear();
  withRemovedComponents_.clear();
  objects_.clear();
  graveyard_.clear();
}

// ---------------------------------------------------------------- creation

Object* World::newObject(std::string name) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  // The id pairs the slot with its present generation, so ids of a former object in the same slot
  // do not match. Serials are not reused and give the creation order.
  slot.object.reset(new Object(*this, ObjectId{index, slot.generation}, nextSerial_++, std::move(name)));
  return slot.object.get();
}

Object* World::create(std::string name, Object* parent) {
  Object* o = newObject(std::move(name));
  // A child of a template is part of the template: it stays out of objects_ and the indexes, so
  // scene look-ups do not find it.
  if (parent && parent->isTemplate()) {
    o->template_ = true;
  } else {
    // Appending rising serials keeps objects_ sorted, which the binary search in findBySerial
    // needs.
    objects_.push_back(o);
    indexInsert(byName_, o->name_, o);
    indexInsert(byTag_, o->tag_, o);
  }
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
    o->refreshShown();
  }
  return o;
}

Object* World::makeTemplateRoot(std::string name) {
  Object* o = newObject(name);
  o->template_ = true;
  templates_[std::move(name)] = o;
  return o;
}

Object* World::findTemplate(std::string_view name) {
  if (auto it = templates_.find(std::string(name)); it != templates_.end()) return it->second;
  if (!templateSource_) return nullptr;
  return templateSource_->loadTemplate(*this, name);
}

// Copies the structure depth first and records each original's copy in map. Field values are left
// to copyFields, because a field may refer to an object further on in the tree that has no copy
// yet.
Object* World::copyTree(const Object& original, std::unordered_map<const Object*, Object*>& map, bool asTemplate) {
  Object* copy = newObject(original.name_);
  copy->tag_ = original.tag_;
  copy->shownSelf_ = original.shownSelf_;
  copy->localPosition_ = original.localPosition_;
  copy->localRotation_ = original.localRotation_;
  copy->localScale_ = original.localScale_;
  copy->template_ = asTemplate;
  if (!asTemplate) {
    objects_.push_back(copy);
    indexInsert(byName_, copy->name_, copy);
    indexInsert(byTag_, copy->tag_, copy);
  }
  map[&original] = copy;
  for (const auto& c : original.components_) {
    // copyFields must skip the same components as this loop, or it would pair fields of different
    // ones.
    if (c->isRemoved()) continue;
    if (!c->type()) {
      log::error("cannot copy an unregistered component on '" + original.name_ + "'");
      continue;
    }
    std::unique_ptr<Component> made = registry().make(*c->type());
    made->enabled_ = c->enabled_;
    copy->addComponent(std::move(made));
  }
  for (const Object* child : original.children_) {
    if (child->removed_) continue;
    Object* childCopy = copyTree(*child, map, asTemplate);
    // Linked by hand, without setParent, as the local placement is already right; the callers then
    // run refreshShown(true) on the whole copy.
    childCopy->parent_ = copy;
    copy->children_.push_back(childCopy);
  }
  return copy;
}

Object* World::instantiate(const Object& original, const Vec3& position, const Quat& rotation, Object* parent,
                           bool keepWorld) {
  Engine::Scope scope(*engine_);
  // From here to endBuild created() is held back, so that it meets finished objects: tree built,
  // references remapped, copy placed. Inside an outer build, activate returns at once and the copy
  // waits for the activation that follows that build.
  beginBuild();
  std::unordered_map<const Object*, Object*> map;
  Object* copy = copyTree(original, map, false);
  copy->refreshShown(true);
  copyFields(map);
  placeCopy(copy, parent, keepWorld, &position, &rotation);
  endBuild();
  activate(copy);
  return copy;
}

void World::copyFields(const std::unordered_map<const Object*, Object*>& map) {
  CopyContext ctx{&map};
  for (const auto& [from, to] : map) {
    // j counts copied components while the loop walks the originals: with A, a removed B and C,
    // the copy holds A and C, and C is paired with j = 1.
    size_t j = 0;
    for (const auto& c : from->components_) {
      if (c->isRemoved() || !c->type()) continue;
      Component* target = to->components_[j++].get();
      for (const FieldDesc& f : c->type()->fields) f.copy(c->type()->self(target), c->type()->constSelf(c.get()), ctx);
    }
  }
}

Object* World::copyAsTemplate(const Object& original, std::string name) {
  beginBuild();
  std::unordered_map<const Object*, Object*> map;
  Object* copy = copyTree(original, map, true);
  copyFields(map);
  endBuild();
  // Written directly, since templates are not in the name index and there is no entry to move.
  copy->name_ = name;
  copy->parent_ = nullptr;
  copy->placementChanged();
  copy->refreshShown(true);
  templates_[std::move(name)] = copy;
  return copy;
}

Object* World::instantiate(const Object& original, Object* parent, bool keepWorld) {
  const Vec3 position = keepWorld ? original.position() : original.localPosition();
  const Quat rotation = keepWorld ? original.rotation() : original.localRotation();
  return instantiate(original, position, rotation, parent, keepWorld);
}

Object* World::instantiate(std::string_view templateName, const Vec3& position, const Quat& rotation) {
  Object* t = findTemplate(templateName);
  if (!t) {
    log::error("no template named '" + std::string(templateName) + "'");
    return nullptr;
  }
  return instantiate(*t, position, rotation);
}

void World::placeCopy(Object* copy, Object* parent, bool keepWorld, const Vec3* position, const Quat* rotation) {
  // With keepWorld the values are in world space. They are set while the copy has no parent, when
  // local and world are the same, and setParent converts them. Otherwise they are local to the
  // parent and are set after linking.
  if (parent && keepWorld) {
    copy->setLocalPosition(*position);
    copy->setLocalRotation(*rotation);
    copy->setParent(parent, true);
  } else {
    if (parent) copy->setParent(parent, false);
    copy->setLocalPosition(*position);
    copy->setLocalRotation(*rotation);
  }
}

void World::activate(Object* root) {
  // Hidden objects and open builds are passed over. The world comes back when the object is shown
  // or gets a shown parent, and createdDone_ keeps created() from running twice.
  if (!root || root->template_ || root->removed_ || building_ > 0 || !root->shown()) return;
  Engine::Scope scope(*engine_);
  // The size is read on each turn because created() may add components. Those have had their own
  // created() in onComponentAdded and are skipped by createdDone_.
  for (size_t i = 0; i < root->components_.size(); ++i) {
    Component* c = root->components_[i].get();
    if (c->createdDone_ || c->removed_) continue;
    c->createdDone_ = true;
    c->created();
    if (!c->removed_ && !c->startQueued_) queueStart(*c);
    if (root->removed_) return;
  }
  // The children as they were: created() may add, move or remove some.
  const size_t first = activating_.size();
  activating_.insert(activating_.end(), root->children_.begin(), root->children_.end());
  // activating_ is one stack shared by nested calls: this level owns [first, end), and deeper ones
  // push behind it and pop again. Indices are used because those pushes may reallocate the list.
  const size_t end = activating_.size();
  for (size_t i = first; i < end; ++i)
    if (Object* child = activating_[i]; !child->removed_ && child->parent_ == root) activate(child);
  activating_.resize(first);
}

// ---------------------------------------------------------------- look-ups

Object* World::findByName(std::string_view name) const {
  // plainScans_ chooses a walk over the objects instead of the index. Both run in serial order, so
  // both give the oldest shown match.
  if (plainScans_) {
    for (Object* o : objects_)
      if (!o->removed_ && o->shown() && o->name_ == name) return o;
    return nullptr;
  }
  auto it = byName_.find(std::string(name));
  if (it == byName_.end()) return nullptr;
  // No test for removed_ is needed, since destroyTree takes objects out of the index as soon as it
  // has marked them.
  for (Object* o : it->second)
    if (o->shown()) return o;
  return nullptr;
}

Object* World::findWithTag(std::string_view tag) const {
  if (plainScans_) {
    for (Object* o : objects_)
      if (!o->removed_ && o->shown() && o->tag_ == tag) return o;
    return nullptr;
  }
  auto it = byTag_.find(std::string(tag));
  if (it == byTag_.end()) return nullptr;
  for (Object* o : it->second)
    if (o->shown()) return o;
  return nullptr;
}

std::vector<Object*> World::findAllWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  if (plainScans_) {
    forEachWithTag(tag, [&](Object* o) { out.push_back(o); });
    return out;
  }
  auto it = byTag_.find(std::string(tag));
  if (it == byTag_.end()) return out;
  out.reserve(it->second.size());
  for (Object* o : it->second)
    if (o->shown()) out.push_back(o);
  return out;
}

size_t World::countWithTag(std::string_view tag) const {
  if (plainScans_) return findAllWithTag(tag).size();
  auto it = byTag_.find(std::string(tag));
  if (it == byTag_.end()) return 0;
  return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(), [](Object* o) { return o->shown(); }));
}

Object* World::findNearestWithTag(std::string_view tag, const Vec3& point) const {
  Object* best = nullptr;
  float nearest = std::numeric_limits<float>::infinity();
  float nearestSquared = nearest;
  forEachWithTag(tag, [&](Object* o) {
    // Not nearer when its squared distance is not smaller: the root is taken only for the rest,
    // and compared as before, so that ties the root makes keep the earlier one.
    const Vec3 offset = point - o->position();
    const float squared = glm::dot(offset, offset);
    if (!(squared < nearestSquared)) return;
    const float d = distance(point, o->position());
    if (d < nearest) {
      nearest = d;
      nearestSquared = squared;
      best = o;
    }
  });
  return best;
}

std::vector<Object*> World::allObjects() const {
  std::vector<Object*> out;
  out.reserve(objects_.size());
  for (Object* o : objects_)
    if (!o->removed_) out.push_back(o);
  return out;
}

// The first part must name a root. Several roots may share the name, so if one lacks the rest of
// the path the search goes on with the next. Hidden objects are found too.
Object* World::findByPath(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (Object* o : objects_) {
    if (o->removed_ || o->parent_ || o->name_ != first) continue;
    if (slash == std::string_view::npos) return o;
    if (Object* found = o->findChild(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

Object* World::findBySerial(uint64_t serial) const {
  auto it = std::lower_bound(objects_.begin(), objects_.end(), serial,
                             [](const Object* o, uint64_t s) { return o->serial_ < s; });
  return it != objects_.end() && (*it)->serial_ == serial && !(*it)->removed_ ? *it : nullptr;
}

Object* World::resolve(ObjectId id) const {
  if (id.index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[id.index];
  // The generation differs once the object has been destroyed, even if a newer one fills the slot.
  // removed_ covers the time in destroyTree before the generation is raised.
  if (slot.generation != id.generation || !slot.object || slot.object->removed_) return nullptr;
  return slot.object.get();
}

void World::indexInsert(Index& index, const std::string& key, Object* o) {
  auto& list = index[key];
  // A renamed object may be older than those listed, so its place is searched for: serial 4 goes
  // into [2, 7] as [2, 4, 7].
  auto at = std::lower_bound(list.begin(), list.end(), o, [](const Object* a, const Object* b) { return a->serial_ < b->serial_; });
  list.insert(at, o);
}

void World::indexErase(Index& index, const std::string& key, Object* o) {
  auto it = index.find(key);
  if (it == index.end()) return;
  auto& list = it->second;
  // Kept in serial order by indexInsert: the object is found by its serial, not by a walk.
  auto at = std::lower_bound(list.begin(), list.end(), o, [](const Object* a, const Object* b) { return a->serial_ < b->serial_; });
  if (at != list.end() && *at == o) list.erase(at);
  // Dropping empty lists keeps the map from growing with names and tags no longer in use.
  if (list.empty()) index.erase(it);
}

void World::indexEraseAll(Index& index, std::string Object::*key, const std::vector<Object*>& gone) {
  // A tree's objects share a few names and tags, and a list such as "Untagged" holds most of the
  // world: each list closes up once for all of them, not once per object.
  std::vector<Object*>& byKey = eraseBuffer_;
  byKey.clear();
  for (Object* o : gone)
    if (!o->template_) byKey.push_back(o);
  // Brings equal keys together, in serial order within a key, so that one forward pass over a list
  // removes the whole group.
  std::sort(byKey.begin(), byKey.end(), [key](const Object* a, const Object* b) {
    const int order = (a->*key).compare(b->*key);
    return order != 0 ? order < 0 : a->serial_ < b->serial_;
  });
  const auto bySerial = [](const Object* a, const Object* b) { return a->serial_ < b->serial_; };
  for (size_t first = 0; first < byKey.size();) {
    size_t last = first + 1;
    while (last < byKey.size() && byKey[last]->*key == byKey[first]->*key) ++last;
    auto it = index.find(byKey[first]->*key);
    if (it != index.end()) {
      std::vector<Object*>& list = it->second;
      // Both in serial order: the kept entries between the gone ones move down, in order.
      auto read = std::lower_bound(list.begin(), list.end(), byKey[first], bySerial);
      auto write = read;
      // With list [1, 3, 4, 5, 9] and 3 and 5 gone, read and write start at 3. Past 3, the 4 moves
      // into its place; past 5, the 9 follows it. That leaves [1, 4, 9], and the two spare entries
      // at the end are erased.
      for (size_t i = first; i < last; ++i) {
        const auto at = std::lower_bound(read, list.end(), byKey[i], bySerial);
        if (at == list.end() || *at != byKey[i]) continue;
        write = write == read ? at : std::move(read, at, write);
        read = at + 1;
      }
      if (write != read) list.erase(std::move(read, list.end(), write), list.end());
      if (list.empty()) index.erase(it);
    }
    first = last;
  }
}

void World::onNameChanged(Object& o, const std::string& oldName) {
  if (o.template_ || o.removed_) return;
  indexErase(byName_, oldName, &o);
  indexInsert(byName_, o.name_, &o);
}

void World::onTagChanged(Object& o, const std::string& oldTag) {
  if (o.template_ || o.removed_) return;
  indexErase(byTag_, oldTag, &o);
  indexInsert(byTag_, o.tag_, &o);
}

void World::onShownChanged(Object& o) {
  if (o.shown()) activate(&o);
}

void World::onParentChanged(Object& o) {
  if (o.shown()) activate(&o);
}

namespace {
// The order findAllComponents lists components in: object creation, then place on the object.
bool listedBefore(const Component* a, const Component* b) {
  const uint64_t oa = a->object().serial(), ob = b->object().serial();
  return oa != ob ? oa < ob : a->serial() < b->serial();
}
}  // namespace

void World::indexComponent(Component& c) {
  std::vector<Component*>*& list = byType_[typeid(c)];
  // byType_ and the lists in kinds_ point at elements of typeLists_, so its container must not
  // move them when it grows.
  if (!list) list = &typeLists_.emplace_back();
  list->insert(std::upper_bound(list->begin(), list->end(), &c, listedBefore), &c);
}

void World::unindexComponent(Component& c) {
  auto it = byType_.find(typeid(c));
  if (it == byType_.end()) return;
  std::vector<Component*>& list = *it->second;
  // Found by its sort key, so this must run while the component's owner and serial are still those
  // it was inserted with.
  auto at = std::lower_bound(list.begin(), list.end(), &c, listedBefore);
  if (at != list.end() && *at == &c) list.erase(at);
}

const std::vector<Component*>& World::componentsOfExactType(std::type_index type) const {
  static const std::vector<Component*> none;
  if (plainScans_) {
    // The buffer is reused, so a returned list holds good until the next scan.
    scanned_.clear();
    for (Object* o : objects_)
      if (!o->removed_)
        for (const auto& c : o->components_)
          if (!c->isRemoved() && std::type_index(typeid(*c)) == type) scanned_.push_back(c.get());
    return scanned_;
  }
  auto it = byType_.find(type);
  return it == byType_.end() ? none : *it->second;
}

const std::vector<const std::vector<Component*>*>& World::listsOfKind(std::type_index query, IsA isA) const {
  KindLists& kind = kinds_[query];
  // A type's verdict is taken from one of its components, so a list that has always been empty
  // is asked again next time.
  bool changed = false;
  // New types enter with -1, not asked yet; later 1 means the type is of the queried kind and 0
  // that it is not. An answer stays, so isA runs once per type and query.
  kind.verdicts.resize(typeLists_.size(), -1);
  for (size_t i = 0; i < typeLists_.size(); ++i) {
    if (kind.verdicts[i] >= 0 || typeLists_[i].empty()) continue;
    kind.verdicts[i] = isA(typeLists_[i].front()) ? 1 : 0;
    changed = changed || kind.verdicts[i] == 1;
  }
  if (changed) {
    kind.lists.clear();
    for (size_t i = 0; i < typeLists_.size(); ++i)
      if (kind.verdicts[i] == 1) kind.lists.push_back(&typeLists_[i]);
  }
  return kind.lists;
}

Component* World::firstShownComponent(std::type_index query, IsA isA) const {
  Component* best = nullptr;
  for (const std::vector<Component*>* list : listsOfKind(query, isA))
    for (Component* c : *list) {
      // The list is sorted: once a component comes after best, the rest do too.
      if (best && listedBefore(best, c)) break;
      if (c->object().shown()) {
        best = c;
        break;
      }
    }
  return best;
}

void World::collectShownComponents(std::type_index query, IsA isA, std::vector<Component*>& out) const {
  const auto& lists = listsOfKind(query, isA);
  for (const std::vector<Component*>* list : lists)
    for (Component* c : *list)
      if (c->object().shown()) out.push_back(c);
  // One list is in order by itself; the contents of several have to be brought into a common one.
  if (lists.size() > 1) std::sort(out.begin(), out.end(), listedBefore);
}

void World::onComponentAdded(Component& c) {
  // Given first, because indexComponent sorts by this serial.
  c.serial_ = nextComponentSerial_++;
  if (!c.type_) c.type_ = registry().find(typeid(c));
  Object& o = c.object();
  if (!o.template_) indexComponent(c);
  // For a hidden object or an open build, created() is left to activate; parts of templates do not
  // get it.
  if (building_ > 0 || o.template_ || !o.shown()) return;
  // Parts of an object still being copied wait for the copy's activation.
  Engine::Scope scope(*engine_);
  c.createdDone_ = true;
  c.created();
  if (!c.removed_) queueStart(c);
}

void World::onComponentRemoved(Component& c) {
  Engine::Scope scope(*engine_);
  // Look-ups by type miss the component from here on, while its memory lasts until sweepRemoved,
  // which finds the owner through withRemovedComponents_.
  if (!c.object().template_) unindexComponent(c);
  c.removed_ = true;
  onStartGateChanged();
  c.removed();
  withRemovedComponents_.push_back(&c.object());
  sweepNeeded_ = true;
}

// ---------------------------------------------------------------- removal

void World::destroyTree(Object* root) {
  if (!root || root->removed_) return;
  std::vector<Object*> subtree;
  // Borrows the member buffer to save an allocation. A nested destroyTree, called from a removed()
  // handler, finds the member empty and works on storage of its own.
  subtree.swap(subtreeBuffer_);
  subtree.assign(1, root);
  // The list grows while it is walked, which puts parents before their children.
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Object* child : subtree[i]->children_) subtree.push_back(child);
  onStartGateChanged();
  // The whole tree is marked before a handler runs, so a removed() that destroys another member of
  // it returns at once.
  for (Object* o : subtree) o->removed_ = true;
  indexEraseAll(byName_, &Object::name_, subtree);
  indexEraseAll(byTag_, &Object::tag_, subtree);
  for (Object* o : subtree)
    for (auto& c : o->components_) {
      if (c->removed_) continue;
      if (!o->template_) unindexComponent(*c);
      c->removed_ = true;
      // A component that never got created() is not told of its removal.
      if (c->createdDone_) c->removed();
    }
  if (root->parent_) {
    auto& siblings = root->parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), root), siblings.end());
    root->parent_ = nullptr;
    root->placementChanged();
    root->refreshShown();
  }
  for (Object* o : subtree) {
    Slot& slot = slots_[o->id_.index];
    // Ids given out for this object stop matching; 0 is skipped when the counter wraps.
    ++slot.generation;
    if (slot.generation == 0) slot.generation = 1;
    // The object lives on here, and its slot is not reused until sweepRemoved returns the index to
    // freeSlots_.
    graveyard_.push_back(std::move(slot.object));
  }
  sweepNeeded_ = true;
  subtreeBuffer_.swap(subtree);
}

void World::destroy(Object* object) {
  if (!object || object->template_) return;
  Engine::Scope scope(*engine_);
  destroyTree(object);
}

void World::destroyAtEndOfFrame(Object* object) {
  if (object && !object->removed_) endOfFrameRemovals_.emplace_back(object);
}

void World::destroyAfter(Object* object, double gameSeconds) {
  // Counted in game time: asked for at 10 s with 2, it falls due at 12 s. If the object goes
  // earlier, the ObjectRef reads as null and the entry has no effect.
  if (object && !object->removed_) delayedRemovals_.push_back({ObjectRef(object), gameTime_ + gameSeconds});
}

void World::keepAcrossLoads(Object* object) {
  // The mark goes on the root because clearScene decides by roots; keeping a child therefore keeps
  // its whole tree.
  if (object && !object->removed_) object->root()->survivesLoads_ = true;
}

void World::clearScene() {
  Engine::Scope scope(*engine_);
  for (Object* o : std::vector<Object*>(objects_))
    if (!o->removed_ && !o->parent_ && !o->survivesLoads_) destroyTree(o);
  endOfFrameRemovals_.clear();
  // Sweeping now frees the old scene's memory and slots before loadSceneNow builds the next one.
  sweepRemoved();
}

// ---------------------------------------------------------------- frame phases

void World::queueStart(Component& c) {
  c.startQueued_ = true;
  pendingStarts_.push_back({&c, kNotChecked});
  // Without this, runStarts could return early and miss the new entry.
  settledAt_ = kNotChecked;
}

void World::runStarts() {
  // Every waiting component was found unable to start, and nothing that could change it has.
  if (settledAt_ == startGateChanges_) return;
  // The two lists trade buffers each frame, so that a steady frame allocates nothing here.
  std::vector<PendingStart>& batch = startBatch_;
  batch.swap(pendingStarts_);
  pendingStarts_.clear();
  for (const PendingStart& p : batch) {
    // blockedAt is the gate count at the last failed check. If it has not moved, the component is
    // still blocked and need not be looked at.
    if (p.blockedAt == startGateChanges_) {
      pendingStarts_.push_back(p);
      continue;
    }
    Component* c = p.component;
    if (c->removed_) continue;
    if (!c->enabled_ || !c->object_->shown()) {
      pendingStarts_.push_back({c, startGateChanges_});  // starts once it is switched on or shown
      continue;
    }
    c->started_ = true;
    updating_.push_back(c);
    lateUpdating_.push_back(c);
    gui_.push_back(c);
    c->start();
  }
  batch.clear();
  // A start() may have queued components or changed the gate for others. Such entries carry a
  // different blockedAt, so the next frame checks again.
  const bool settled = std::all_of(pendingStarts_.begin(), pendingStarts_.end(),
                                   [this](const PendingStart& p) { return p.blockedAt == startGateChanges_; });
  settledAt_ = settled ? startGateChanges_ : kNotChecked;
}

namespace {

// Calls `moment` on every component of `list` that is enabled on a shown object, then drops the
// components whose type turned out not to have it (their `skip` flag), keeping the order.
template <class Call>
void runPhaseList(std::vector<Component*>& list, bool Component::*skip, Call moment) {
  // The count is fixed here and entries are dropped after the loop, so positions do not shift
  // while the handlers run.
  const size_t n = list.size();
  bool dropped = false;
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c->isRemoved() || !c->enabled() || !c->object().shown()) continue;
    moment(*c);
    dropped |= c->*skip;
  }
  if (dropped) std::erase_if(list, [skip](Component* c) { return c->*skip; });
}

}  // namespace

void World::runUpdates() { runPhaseList(updating_, &Component::noUpdate_, [](Component& c) { c.update(); }); }

void World::runLateUpdates() {
  runPhaseList(lateUpdating_, &Component::noLateUpdate_, [](Component& c) { c.lateUpdate(); });
}

void World::runGui() { runPhaseList(gui_, &Component::noGui_, [](Component& c) { c.onGui(); }); }

bool World::routineOwnerGone(const Routine::Handle& h) const {
  const auto& p = h.promise();
  // A routine not yet adopted has no owner to lose, so it does not count as gone.
  return p.adopted && (!p.owner || p.owner->removed_);
}

void World::scheduleWait(Routine::Handle h, WaitKind kind, double seconds) {
  h.promise().waiting = true;
  // The present time and frame go along, so that resumeRoutines can measure the wait and does not
  // end it in the frame it began.
  waiting_.push_back({h, kind, gameTime_, seconds, frame_});
}

void World::adoptRoutine(Routine::Handle h, Component& owner) {
  auto& p = h.promise();
  p.adopted = true;
  p.owner = &owner;
  p.ownerSerial = owner.serial_;
}

void World::cancelRoutine(Routine::Handle h) {
  auto it = std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.handle == h; });
  // The entry must go before the handle is destroyed, or the queue would later touch a freed
  // routine.
  if (it != waiting_.end()) waiting_.erase(it);
  h.destroy();
}

void World::addRepeat(Component& owner, float delay, float interval, std::function<void()> fn) {
  repeats_.push_back({&owner, owner.serial_, gameTime_ + delay, interval, std::move(fn), 0});
}

void World::resumeRoutines() {
  for (size_t i = 0; i < delayedRemovals_.size();) {
    if (gameTime_ + kTimeEpsilon >= delayedRemovals_[i].due) {
      Object* o = delayedRemovals_[i].object.get();
      // Erased before destroy, whose removed() handlers may add entries and reallocate the list. o
      // may be null, which destroy ignores.
      delayedRemovals_.erase(delayedRemovals_.begin() + static_cast<long>(i));
      destroy(o);
    } else {
      ++i;
    }
  }

  std::vector<Waiting>& batch = waitBatch_;
  // With the queue swapped out, a resumed routine that waits again lands in waiting_ and is looked
  // at next frame, and w stays valid because batch does not grow.
  batch.swap(waiting_);
  waiting_.clear();
  for (size_t i = 0; i < batch.size(); ++i) {
    Waiting& w = batch[i];
    const auto& p = w.handle.promise();
    bool ready = false;
    if (w.kind == WaitKind::Seconds) ready = frame_ > w.frame && gameTime_ - w.start + kTimeEpsilon >= w.seconds;
    else if (w.kind == WaitKind::NextFrame) ready = frame_ > w.frame;
    // Tested before resuming, as the routine's code would otherwise run on behalf of a removed
    // component.
    if (routineOwnerGone(w.handle)) {
      w.handle.destroy();
      continue;
    }
    // EndOfFrame waits are never ready here and stay queued for resumeEndOfFrame. A routine
    // without an owner is held back as well.
    if (!ready || !p.adopted) {
      waiting_.push_back(w);
      continue;
    }
    w.handle.promise().waiting = false;
    w.handle.resume();
    // A finished routine has to be freed here; one that waits again has queued itself through
    // scheduleWait.
    if (w.handle.done()) w.handle.destroy();
  }
  batch.clear();

  for (size_t i = 0; i < repeats_.size(); ++i) {
    // The owner can still be read: sweepRemoved drops such entries before it frees the component.
    if (repeats_[i].owner->removed_) continue;
    if (gameTime_ + kTimeEpsilon < repeats_[i].nextDue || repeats_[i].lastFrame == frame_) continue;
    repeats_[i].lastFrame = frame_;
    // Counts from the due time, so lateness does not add up: due at 1.0 with interval 0.5 and run
    // at 1.02, the next is 1.5. An interval of 0 or less leaves nextDue in the past, so the call
    // runs once per frame.
    repeats_[i].nextDue += repeats_[i].interval > 0 ? repeats_[i].interval : 0;
    std::function<void()> fn = repeats_[i].fn;  // the call may add repeats
    fn();
  }
}

void World::resumeEndOfFrame() {
  // Collected before resuming, so a routine that waits for the end of the frame again is resumed
  // next frame, not in the loop below.
  std::vector<Waiting> batch;
  for (size_t i = 0; i < waiting_.size();) {
    if (waiting_[i].kind == WaitKind::EndOfFrame) {
      batch.push_back(waiting_[i]);
      waiting_.erase(waiting_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  for (Waiting& w : batch) {
    if (routineOwnerGone(w.handle)) {
      w.handle.destroy();
      continue;
    }
    if (!w.handle.promise().adopted) {
      waiting_.push_back(w);
      continue;
    }
    w.handle.promise().waiting = false;
    w.handle.resume();
    if (w.handle.done()) w.handle.destroy();
  }
}

void World::finishFrame() {
  std::vector<ObjectRef> removals;
  // Swapped out first, so removals asked for by removed() handlers wait for the next frame.
  removals.swap(endOfFrameRemovals_);
  for (const ObjectRef& r : removals) destroy(r.get());
  sweepRemoved();
}

void World::sweepRemoved() {
  if (!sweepNeeded_) return;
  sweepNeeded_ = false;
  // The order matters: the lists purged first hold raw component pointers and read removed_
  // through them, so components and objects must be freed after that.
  for (size_t i = 0; i < waiting_.size();) {
    if (routineOwnerGone(waiting_[i].handle)) {
      waiting_[i].handle.destroy();
      waiting_.erase(waiting_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  std::erase_if(repeats_, [](const Repeat& r) { return r.owner->removed_; });
  std::erase_if(pendingStarts_, [](const PendingStart& p) { return p.component->removed_; });
  for (auto* list : {&updating_, &lateUpdating_, &gui_})
    std::erase_if(*list, [](Component* c) { return c->removed_; });
  std::erase_if(objects_, [](Object* o) { return o->removed_; });
  std::erase_if(delayedRemovals_, [](const Delayed& d) { return !d.object; });
  for (Object* o : withRemovedComponents_)
    if (!o->removed_) std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->removed_; });
  withRemovedComponents_.clear();
  // The index is read while the dead objects still exist; after this, newObject may fill their
  // slots again.
  for (auto& dead : graveyard_) freeSlots_.push_back(dead->id_.index);
  graveyard_.clear();
}

}  // namespace engine
