/*
 * Pins down when a component's moments run and what removal leaves behind. Journal components
 * write a line for each moment into one shared log, and the tests compare it with the exact
 * sequence expected. In a shown object, created runs at once. Start waits for the next frame,
 * where the update pass and then the late update pass follow it. Small local components make,
 * remove or watch objects from inside those moments to test the order under change.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/registry.h"

using namespace engine;

namespace {

// Writes each moment it meets into a shared journal.
struct Journal : Component {
  // Shared by all journals, so the order across objects can be read from one list. Being static it
  // outlives each test's engine, which is why SetUp clears it.
  static inline std::vector<std::string> log;
  // On a shown object created() runs inside add(), before the caller can set a label, and so logs
  // "j.created". A copy already has its label by then and logs, say, "unit.created".
  std::string label = "j";
  void created() override { log.push_back(label + ".created"); }
  void start() override { log.push_back(label + ".start"); }
  void update() override { log.push_back(label + ".update"); }
  void lateUpdate() override { log.push_back(label + ".late"); }
  void removed() override { log.push_back(label + ".removed"); }
  static void describe(Fields<Journal>& f) { f.field("label", &Journal::label); }
};

struct LifecycleTest : ::testing::Test {
  Engine engine;
  // Bound to the engine's world, so it must stay declared after `engine`: members are initialized
  // in that order.
  World& world = engine.world();
  void SetUp() override {
    registry().add<Journal>("Journal");
    Journal::log.clear();
  }
  // Adding a Journal to a template logs nothing: the created moment belongs to the copies. Tests
  // can therefore expect a log that begins with the copy's own line.
  Object* templ(const std::string& name) {
    Object* t = world.makeTemplateRoot(name);
    t->add<Journal>()->label = name;
    return t;
  }
};

TEST_F(LifecycleTest, CreatedRunsInsideTheCopyAndStartOnTheNextFrameBeforeUpdate) {
  Object* t = templ("unit");
  Object* copy = world.instantiate(*t, Vec3(1, 2, 3), identityRotation());
  EXPECT_EQ(Journal::log, (std::vector<std::string>{"unit.created"}));
  EXPECT_FALSE(copy->get<Journal>()->hasStarted());
  engine.step(1.0 / 60);
  EXPECT_EQ(Journal::log, (std::vector<std::string>{"unit.created", "unit.start", "unit.update", "unit.late"}));
}

TEST_F(LifecycleTest, ObjectsCreatedDuringUpdateStartNextFrame) {
  struct Spawner : Component {
    Object* templ = nullptr;
    bool done = false;
    void update() override {
      // Spawns once. Without this guard the second step would make another child and add a second
      // "child.created" to the expected log.
      if (done) return;
      done = true;
      object().world().instantiate(*templ, Vec3(0), identityRotation());
    }
  };
  Object* t = templ("child");
  world.create("spawner")->add<Spawner>()->templ = t;
  engine.step(1.0 / 60);
  EXPECT_EQ(Journal::log, (std::vector<std::string>{"child.created"}));
  engine.step(1.0 / 60);
  EXPECT_EQ(Journal::log, (std::vector<std::string>{"child.created", "child.start", "child.update", "child.late"}));
}

TEST_F(LifecycleTest, HiddenObjectsAreCreatedWhenFirstShownAndNotUpdated) {
  Object* t = templ("panel");
  // The copy takes over the hidden state, so even its created moment has to wait until it is
  // shown.
  t->setShown(false);
  Object* copy = world.instantiate(*t, Vec3(0), identityRotation());
  engine.step(1.0 / 60);
  EXPECT_TRUE(Journal::log.empty());
  copy->setShown(true);
  EXPECT_EQ(Journal::log, (std::vector<std::string>{"panel.created"}));
  engine.step(1.0 / 60);
  EXPECT_EQ(Journal::log.back(), "panel.late");
  Journal::log.clear();
  copy->setShown(false);
  engine.step(1.0 / 60);
  EXPECT_TRUE(Journal::log.empty()) << "no steps for hidden objects";
}

// A started-to-be component held back (switched off, or its object hidden through a parent) waits
// any number of frames and starts on the first frame after whatever lets it.
TEST_F(LifecycleTest, AWaitingStartRunsOnTheFrameAfterItIsLetThrough) {
  // One way to hold a start back, paired with the change that should release it. The lambdas
  // capture nothing, so they convert to these plain function pointers and get what they need as
  // arguments.
  struct Case {
    const char* how;
    void (*holdBack)(Object& parent, Object& child, Journal& j);
    void (*letThrough)(Object& parent, Object& child, Journal& j, Object& elsewhere);
  };
  // In the last case the old parent stays hidden. The child becomes visible by moving under
  // another object, without a setShown call.
  const Case cases[] = {
      {"switched on", [](Object&, Object&, Journal& j) { j.setEnabled(false); },
       [](Object&, Object&, Journal& j, Object&) { j.setEnabled(true); }},
      {"parent shown", [](Object& p, Object&, Journal&) { p.setShown(false); },
       [](Object& p, Object&, Journal&, Object&) { p.setShown(true); }},
      {"moved under a shown parent", [](Object& p, Object&, Journal&) { p.setShown(false); },
       [](Object&, Object& c, Journal&, Object& elsewhere) { c.setParent(&elsewhere, false); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.how);
    Journal::log.clear();
    Object* parent = world.create("parent");
    Object* elsewhere = world.create("elsewhere");
    Object* child = world.create("child", parent);
    Journal* j = child->add<Journal>();
    k.holdBack(*parent, *child, *j);
    // Several frames, not one, so that a waiting start which is dropped after its first missed
    // frame would be caught below.
    for (int i = 0; i < 5; ++i) engine.step(1.0 / 60);
    EXPECT_FALSE(j->hasStarted());
    // Other objects changing meanwhile do not let it through.
    world.create("bystander")->setShown(false);
    engine.step(1.0 / 60);
    EXPECT_FALSE(j->hasStarted());
    k.letThrough(*parent, *child, *j, *elsewhere);
    engine.step(1.0 / 60);
    EXPECT_TRUE(j->hasStarted());
    EXPECT_EQ(Journal::log.back(), "j.late");
  }
}

// A type without an update, late update or interface moment is left out of that pass only: the
// moments it has keep running every frame, in start order.
TEST_F(LifecycleTest, MomentsATypeHasKeepRunningWhenItLacksOthers) {
  struct LateOnly : Component {
    std::string label;
    void lateUpdate() override { Journal::log.push_back(label + ".late"); }
  };
  world.create("a")->add<LateOnly>()->label = "a";
  world.create("b")->add<Journal>()->label = "b";
  world.create("c")->add<LateOnly>()->label = "c";
  for (int i = 0; i < 3; ++i) {
    Journal::log.clear();
    engine.step(1.0 / 60);
    // The first frame also logs "b.start". The frames after it must be identical.
    if (i == 0) continue;
    // The update pass finishes before the late pass begins, so "b.update" comes ahead of "a.late"
    // although `a` was created earlier. Within the late pass the order is a, b, c.
    EXPECT_EQ(Journal::log, (std::vector<std::string>{"b.update", "a.late", "b.late", "c.late"}));
  }
}

TEST_F(LifecycleTest, EndOfFrameRemovalKeepsTheObjectUntilTheFrameEnds) {
  struct SelfRemover : Component {
    int updatesAfterRequest = 0;
    bool requested = false;
    void update() override {
      // Tested before the flag is set, so the update that makes the request is not counted as one
      // after it.
      if (requested) ++updatesAfterRequest;
      if (!requested) {
        requested = true;
        object().world().destroyAtEndOfFrame(&object());
      }
    }
  };
  struct Watcher : Component {
    ObjectRef target;
    std::vector<bool> seen;
    // Late update comes after the update that asked for the removal, so this records whether the
    // handle still resolves later in the same frame.
    void lateUpdate() override { seen.push_back(static_cast<bool>(target)); }
  };
  Object* doomed = world.create("doomed");
  doomed->setTag("Enemy");
  auto* remover = doomed->add<SelfRemover>();
  auto* watcher = world.create("watcher")->add<Watcher>();
  watcher->target = doomed;
  ObjectRef handle = doomed;
  engine.step(1.0 / 60);
  EXPECT_EQ(watcher->seen, std::vector<bool>{true}) << "still there during the frame that asked";
  EXPECT_FALSE(handle) << "gone before the next frame";
  // The tag lookup has to forget the object as well, not just the handles.
  EXPECT_EQ(world.findWithTag("Enemy"), nullptr);
  (void)remover;
  engine.step(1.0 / 60);
  // The second entry comes from the next frame: the watcher lives on and finds its handle empty.
  EXPECT_EQ(watcher->seen, (std::vector<bool>{true, false}));
}

TEST_F(LifecycleTest, RemovalNowEmptiesHandlesAndTakesChildrenAndComponentRefs) {
  Object* parent = world.create("parent");
  Object* child = world.create("child", parent);
  // The label is set after add(), so the two lines logged carry different names: "j.created" and
  // then "child.removed".
  auto* j = child->add<Journal>();
  j->label = "child";
  Ref<Journal> ref = j;
  ObjectRef childRef = child;
  // Removing the parent alone must empty the handles to the child and to its component at once,
  // with no frame in between.
  world.destroy(parent);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(ref);
  EXPECT_EQ(Journal::log, (std::vector<std::string>{"j.created", "child.removed"})) << "created runs when added, removed when the parent goes";
  engine.step(1.0 / 60);  // memory goes at the frame's end; handles stay empty after reuse
  // The new object may take over the freed slot, and the old handle must not start pointing at it.
  Object* reused = world.create("other");
  EXPECT_FALSE(childRef);
  EXPECT_NE(reused, nullptr);
}

// Moments that make or remove other trees while a tree is being activated or removed: each tree
// is walked as it was when its walk began, and nothing removed on the way is created.
TEST_F(LifecycleTest, TreesMadeOrRemovedInsideCreatedAndRemovedAreWalkedAsTheyWere) {
  struct Meddler : Component {
    Object* spawn = nullptr;
    Object* doomed = nullptr;
    void created() override {
      // Runs after `a` has logged its line and before the walk reaches `b`. `b` is destroyed
      // without having been created, so it logs neither moment.
      object().world().destroy(doomed);
      object().world().instantiate(*spawn, Vec3(0), identityRotation());
    }
  };
  struct Taker : Component {
    Object* other = nullptr;
    // Removes an unrelated tree in the middle of removing this one, so one removal walk runs
    // inside another.
    void removed() override { object().world().destroy(other); }
  };
  Object* extra = templ("extra");
  world.create("extraChild", extra)->add<Journal>()->label = "extraChild";
  Object* root = world.create("root");
  root->setShown(false);  // shown below: the tree is activated then
  root->add<Journal>()->label = "root";
  Object* a = world.create("a", root);
  a->add<Journal>()->label = "a";
  Object* b = world.create("b", root);
  b->add<Journal>()->label = "b";
  world.create("c", root)->add<Journal>()->label = "c";
  // Added after the Journal on the same object, so "a.created" is logged before the meddling
  // starts.
  auto* meddler = a->add<Meddler>();
  meddler->spawn = extra;
  meddler->doomed = b;
  // Walks root, a, b, c. At `a` the meddler destroys `b` and copies `extra`, whose two created
  // lines come at once, inside the walk. The walk then skips `b` and ends with `c`.
  root->setShown(true);
  EXPECT_EQ(Journal::log, (std::vector<std::string>{"root.created", "a.created", "extra.created", "extraChild.created", "c.created"}));

  Object* other = world.create("other");
  world.create("otherChild", other)->add<Journal>()->label = "otherChild";
  root->add<Taker>()->other = other;
  ObjectRef otherRef = other;
  Journal::log.clear();
  // Root's Journal logs first, then its Taker removes `other`, so "otherChild.removed" lands
  // before the children `a` and `c`. The copy of `extra` was made outside this tree and logs
  // nothing here.
  world.destroy(root);
  EXPECT_FALSE(otherRef);
  EXPECT_EQ(Journal::log, (std::vector<std::string>{"root.removed", "otherChild.removed", "a.removed", "c.removed"}));
}

TEST_F(LifecycleTest, DelayedRemovalCountsGameTimeOnly) {
  Object* o = world.create("particles");
  ObjectRef ref = o;
  world.destroyAfter(o, 1.0);
  Time::setTimeScale(0);
  // Two seconds' worth of steps at time scale 0 add no game time, so the delay of 1.0 has not
  // begun to run down.
  for (int i = 0; i < 120; ++i) engine.step(1.0 / 60);
  EXPECT_TRUE(ref);
  Time::setTimeScale(1);
  // 59 steps make about 0.983 s, still short of the delay. The 60th brings it to 1.0 and the
  // object goes.
  for (int i = 0; i < 59; ++i) engine.step(1.0 / 60);
  EXPECT_TRUE(ref);
  engine.step(1.0 / 60);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ComponentRemovedAloneReadsEmptyAndStopsUpdating) {
  Object* o = world.create("o");
  auto* j = o->add<Journal>();
  Ref<Journal> ref = j;
  engine.step(1.0 / 60);
  o->removeComponent(j);
  EXPECT_FALSE(ref);
  // The object itself stays and can be asked, but it no longer has the component.
  EXPECT_EQ(o->get<Journal>(), nullptr);
  // Drops the lines logged so far, the removal's among them, so that anything found after the next
  // step would come from a component that should have stopped.
  Journal::log.clear();
  engine.step(1.0 / 60);
  EXPECT_TRUE(Journal::log.empty());
}

}  // namespace
