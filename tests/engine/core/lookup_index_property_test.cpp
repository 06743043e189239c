// The world answers look-ups from indexes kept up to date as objects come, move, show, hide and
// go. On random worlds every answer must be exactly what a plain scan of every object gives,
// order and ties included.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "walked_placement.h"

using namespace engine;

namespace {

// The two derivation depths give a look-up by Base more than one dynamic type to find, while Other
// shares nothing but Component with them and so has to stay out of the Base answers.
struct Base : Component {};
struct Derived : Base {};
struct Other : Component {};
// A second base that is not a component: look-ups by it must cast across.
struct Marked {
  virtual ~Marked() = default;
};
// The Marked half has its own address inside the part, so the answer to a look-up by Marked is not
// the component's pointer reinterpreted: a cast through the dynamic type has to produce it.
struct MarkedPart : Component, Marked {};

const char* const kTags[] = {"Enemy", "Knight", "Untagged"};
const char* const kNames[] = {"a", "b", "c"};

// ---- the plain scans
bool shownByWalk(const Object* o) {
  // The walk starts at the object itself, so one hidden link anywhere from it to its root hides
  // it. A null start falls through and counts as shown.
  for (; o; o = o->parent())
    if (!o->shownSelf()) return false;
  return true;
}

// The expected order is that of allObjects() first and of the component list within each object
// second. An object holding two matches contributes both, next to each other.
template <class T>
std::vector<T*> scanComponents(const World& world) {
  std::vector<T*> out;
  for (Object* o : world.allObjects()) {
    if (!shownByWalk(o)) continue;
    // A component marked as removed is passed over even while it is still in the list, so a
    // look-up must stop returning it from the moment of removal.
    for (const auto& c : o->components())
      if (!c->isRemoved())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

std::vector<Object*> scanTag(const World& world, const std::string& tag) {
  std::vector<Object*> out;
  for (Object* o : world.allObjects())
    if (shownByWalk(o) && o->tag() == tag) out.push_back(o);
  return out;
}

// Returns at the first hit, so with three names shared by many objects the answer is the earliest
// one in allObjects() that is shown.
Object* scanName(const World& world, const std::string& name) {
  for (Object* o : world.allObjects())
    if (shownByWalk(o) && o->name() == name) return o;
  return nullptr;
}

// Gives null when no shown object has the tag, because the loop then never replaces the initial
// null.
Object* scanNearest(const World& world, const std::string& tag, const Vec3& point) {
  Object* best = nullptr;
  float nearest = std::numeric_limits<float>::infinity();
  // The comparison is strict: if two objects both lie at distance 5, the second does not satisfy 5
  // < 5 and the first in scan order stays. It compares distances, not squares, since rounding can
  // make the two disagree about a tie.
  for (Object* o : scanTag(world, tag))
    if (const float d = distance(point, o->position()); d < nearest) {
      nearest = d;
      best = o;
    }
  return best;
}

// States the rule for the single-result look-ups: they must equal the front of the full list, or
// null when it is empty.
template <class T>
T* firstOrNull(const std::vector<T*>& list) {
  return list.empty() ? nullptr : list.front();
}

// Drives one engine through random edits. The caller alternates change() and compare(), so each
// comparison sees indexes that were updated step by step rather than built afresh.
class RandomWorld {
 public:
  explicit RandomWorld(uint64_t seed) : random_(seed) {}

  void change() {
    // Destroying an object empties the handles to it, and to objects that went with it. Dropping
    // those first means pick() hands out live objects only.
    std::erase_if(objects_, [](const ObjectRef& r) { return !r; });
    Object* some = pick();
    // The upper end is excluded, so the draw is 0 to 15. Creating, showing or hiding, and moving
    // own two numbers apiece and come up twice as often as the rest. Every case but creation tests
    // for null, as pick() has nothing to give while the list is empty.
    switch (random_.range(0, 16)) {
      case 0:
      case 1: {
        Object* o = world().create(kNames[random_.range(0, 3)], random_.range(0, 2) == 0 ? some : nullptr);
        o->setTag(kTags[random_.range(0, 3)]);
        o->setPosition(randomPoint());
        objects_.emplace_back(o);
        break;
      }
      case 2:
        if (some) addComponent(*some);
        break;
      case 3:
        // The emptiness test is needed because range(0, 0) returns 0, which would index a list
        // without elements.
        if (some && !some->components().empty()) {
          const auto& list = some->components();
          some->removeComponent(list[static_cast<size_t>(random_.range(0, static_cast<int>(list.size())))].get());
        }
        break;
      case 4:
      case 5:
        if (some) some->setShown(!some->shownSelf());
        break;
      case 6:
        // One draw in three makes the object a root. Otherwise the new parent comes unfiltered
        // from pick(), so it can also be the object itself or one of its descendants.
        if (some) some->setParent(random_.range(0, 3) == 0 ? nullptr : pick());
        break;
      case 7:
        if (some) some->setTag(kTags[random_.range(0, 3)]);
        break;
      case 8:
        if (some) some->setName(kNames[random_.range(0, 3)]);
        break;
      case 9:
      case 10:
        // Two random points hardly ever lie equally far away, so one draw in four uses the exact
        // origin. Several objects there are all at distance 0 from the first query point in
        // compareAnswers.
        if (some) some->setPosition(random_.range(0, 4) == 0 ? Vec3(0, 0, 0) : randomPoint());  // ties at the origin
        break;
      case 11:
        if (some && random_.range(0, 2) == 0) world().destroy(some);
        break;
      case 12:
        if (some) world().destroyAtEndOfFrame(some);
        break;
      case 13:
        // Only the root of the copy gets a handle. Its children are still compared, through
        // allObjects(), but later edits cannot pick them directly.
        if (some) objects_.emplace_back(world().instantiate(*some, random_.range(0, 2) == 0 ? pick() : nullptr, true));
        break;
      case 14:
        if (some) some->setLocalRotation(fromEuler({random_.range(-90.0f, 90.0f), random_.range(0.0f, 360.0f), 0}));
        break;
      case 15:
        if (some) some->setLocalScale(Vec3(random_.range(0.5f, 2.0f)));
        break;
    }
    // A frame ends after about one change in twenty, so objects waiting for the end of the frame
    // can stay in the world through several comparisons.
    if (random_.range(0, 20) == 0) world().finishFrame();
  }

  // Every index against the scans; the first difference names itself. With the world's own plain
  // scans on, its answers must be the same.
  void compare(int step) {
    World& w = world();
    // Placement is compared for hidden objects too, and exactly, without a tolerance.
    for (Object* o : w.allObjects()) {
      ASSERT_EQ(o->shown(), shownByWalk(o)) << "step " << step << " " << o->name();
      ASSERT_EQ(o->position(), walkedPosition(*o)) << "step " << step << " " << o->name();
      ASSERT_EQ(o->rotation(), walkedRotation(*o)) << "step " << step << " " << o->name();
      ASSERT_EQ(o->localToWorld(), walkedMatrix(*o)) << "step " << step << " " << o->name();
    }
    compareAnswers(step);
    // Taken while the indexes still answer, as the reference for the same call once plain scans
    // are on.
    const std::vector<Component*> exactlyBase = w.componentsOfExactType<Base>();
    w.setPlainScans(true);
    compareAnswers(step);
    ASSERT_EQ(w.componentsOfExactType<Base>(), exactlyBase) << "step " << step;
    // The same world goes on to the next change, which must again be answered from the indexes.
    w.setPlainScans(false);
  }

  void compareAnswers(int step) {
    World& w = world();
    ASSERT_EQ(w.findAllComponents<Base>(), scanComponents<Base>(w)) << "step " << step;
    ASSERT_EQ(w.findAllComponents<Derived>(), scanComponents<Derived>(w)) << "step " << step;
    ASSERT_EQ(w.findAllComponents<Other>(), scanComponents<Other>(w)) << "step " << step;
    ASSERT_EQ(w.findAllComponents<Marked>(), scanComponents<Marked>(w)) << "step " << step;
    ASSERT_EQ(w.findAllComponents<Component>(), scanComponents<Component>(w)) << "step " << step;
    ASSERT_EQ(w.findComponent<Base>(), firstOrNull(scanComponents<Base>(w))) << "step " << step;
    ASSERT_EQ(w.findComponent<Derived>(), firstOrNull(scanComponents<Derived>(w))) << "step " << step;
    ASSERT_EQ(w.findComponent<Marked>(), firstOrNull(scanComponents<Marked>(w))) << "step " << step;
    for (const char* tag : kTags) {
      const std::vector<Object*> tagged = scanTag(w, tag);
      ASSERT_EQ(w.findAllWithTag(tag), tagged) << "step " << step << " " << tag;
      std::vector<Object*> visited;
      w.forEachWithTag(tag, [&](Object* o) { visited.push_back(o); });
      ASSERT_EQ(visited, tagged) << "step " << step << " " << tag;
      ASSERT_EQ(w.findWithTag(tag), firstOrNull(tagged)) << "step " << step << " " << tag;
      ASSERT_EQ(w.countWithTag(tag), tagged.size()) << "step " << step << " " << tag;
      // The origin is where ties are common; the second point makes the distances of most objects
      // differ.
      for (const Vec3 at : {Vec3(0, 0, 0), Vec3(5, 0, -5)})
        ASSERT_EQ(w.findNearestWithTag(tag, at), scanNearest(w, tag, at)) << "step " << step << " " << tag;
    }
    for (const char* name : kNames) ASSERT_EQ(w.findByName(name), scanName(w, name)) << "step " << step << " " << name;
  }

 private:
  World& world() { return engine_.world(); }
  Object* pick() {
    if (objects_.empty()) return nullptr;
    // The excluded upper end keeps the index at size - 1 or below.
    return objects_[static_cast<size_t>(random_.range(0, static_cast<int>(objects_.size())))].get();
  }
  Vec3 randomPoint() { return {random_.range(-10.0f, 10.0f), 0, random_.range(-10.0f, 10.0f)}; }
  // Nothing prevents a second component of a type the object already has, so look-ups also meet
  // duplicates within one object.
  void addComponent(Object& o) {
    switch (random_.range(0, 4)) {
      case 0: o.add<Base>(); break;
      case 1: o.add<Derived>(); break;
      case 2: o.add<Other>(); break;
      default: o.add<MarkedPart>(); break;
    }
  }

  // Declared before the handles so that it is destroyed after them.
  Engine engine_;
  RandomGenerator random_;
  std::vector<ObjectRef> objects_;
};

// Four fixed seeds of 1500 steps give 6000 rounds of change and comparison. The same seed repeats
// the same edits, so the seed and step in a failure message are enough to reach it again.
TEST(LookupIndexes, AnswerAsThePlainScanDoesOnRandomWorlds) {
  registry().add<Base>("Base");
  registry().add<Derived>("Derived");
  registry().add<Other>("Other");
  registry().add<MarkedPart>("MarkedPart");
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    RandomWorld world(seed);
    for (int step = 0; step < 1500; ++step) {
      world.change();
      // A fatal assertion only leaves the function it is in; this wrapper carries the failure out
      // and ends the test, so later steps do not repeat it.
      ASSERT_NO_FATAL_FAILURE(world.compare(step)) << "seed " << seed;
    }
  }
}

}  // namespace
