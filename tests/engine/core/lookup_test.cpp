/*
 * Pins down which objects and components the look-ups of World and Object return, and in what
 * order. Scene-wide look-ups by name, tag or component type see shown objects only, while paths,
 * child look-ups and template look-ups reach further. The tests build small trees by hand, change
 * them, and ask again, so an answer remembered from before the change would show up as a failure.
 * Each test gets a fresh engine from the fixture.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"

using namespace engine;

namespace {

struct Marker : Component {};

struct Shape : Component {};
struct Square : Shape {};
struct Circle : Shape {};
// Carries data as well as a virtual destructor, so it takes up room of its own inside a component
// that inherits it.
struct Clickable {
  virtual ~Clickable() = default;
  int clicks = 0;
};
// The interface sits after the component in the layout, so a cast to it moves the pointer.
struct ClickableSquare : Square, Clickable {};

// The order of the members matters: world is a reference taken from engine, which therefore has to
// be constructed first.
struct LookupTest : ::testing::Test {
  Engine engine;
  World& world = engine.world();
};

TEST_F(LookupTest, HiddenObjectsAndTheirDescendantsAreInvisibleToSceneLookups) {
  Object* panel = world.create("Start panel");
  Object* button = world.create("Start button", panel);
  button->setTag("UI");
  button->add<Marker>();
  panel->setShown(false);
  EXPECT_EQ(world.findByName("Start panel"), nullptr);
  EXPECT_EQ(world.findByName("Start button"), nullptr) << "a hidden parent hides its children";
  EXPECT_EQ(world.findWithTag("UI"), nullptr);
  EXPECT_TRUE(world.findAllComponents<Marker>().empty());
  // The panel is still hidden here. A look-up that starts from a known object or spells out the
  // full path ignores visibility, which is how code can find a hidden panel in order to show it.
  EXPECT_EQ(panel->findChild("Start button"), button) << "child look-ups reach hidden objects";
  EXPECT_EQ(world.findByPath("Start panel/Start button"), button);
  panel->setShown(true);
  EXPECT_EQ(world.findByName("Start button"), button);
}

TEST_F(LookupTest, AllWithTagListsInCreationOrderIncludingRetagged) {
  Object* a = world.create("a");
  Object* b = world.create("b");
  Object* c = world.create("c");
  // Tags are given in the order c, a, the reverse of creation, so a list kept in tagging order
  // would give {c, a} and fail.
  c->setTag("Enemy");
  a->setTag("Enemy");
  b->setTag("Knight");
  EXPECT_EQ(world.findAllWithTag("Enemy"), (std::vector<Object*>{a, c}));
  // b joins last but was made second, so it has to be inserted between a and c rather than
  // appended.
  b->setTag("Enemy");
  EXPECT_EQ(world.findAllWithTag("Enemy"), (std::vector<Object*>{a, b, c}));
  EXPECT_EQ(world.findWithTag("Enemy"), a);
  EXPECT_EQ(world.countWithTag("Enemy"), 3u);
  world.destroy(b);
  EXPECT_EQ(world.findAllWithTag("Enemy"), (std::vector<Object*>{a, c}));
}

TEST_F(LookupTest, RenamedObjectsAreFoundByTheirNewName) {
  Object* button = world.create("Button");
  button->setName("3");
  EXPECT_EQ(world.findByName("Button"), nullptr);
  EXPECT_EQ(world.findByName("3"), button);
}

// Component look-ups by type remember which types are not the one asked for; the answers must
// stay those of a cast whatever order the types are met in.
TEST_F(LookupTest, ComponentsOfATypeAreFoundByTheirOwnAndTheirBaseTypes) {
  Object* a = world.create("a");
  Marker* marker = a->add<Marker>();
  Circle* circle = a->add<Circle>();
  Object* b = world.create("b");
  ClickableSquare* clickable = b->add<ClickableSquare>();
  Square* square = b->add<Square>();
  // The first round meets the types fresh. The later ones repeat the same questions after both
  // hits and misses, when remembered results could be in use.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(a->get<Shape>(), circle);
    EXPECT_EQ(a->get<Circle>(), circle);
    EXPECT_EQ(a->get<Square>(), nullptr);
    EXPECT_EQ(a->get<Clickable>(), nullptr);
    // Both components of a match the common base, so the one added first wins.
    EXPECT_EQ(a->get<Component>(), marker);
    EXPECT_EQ(b->get<Shape>(), clickable);
    EXPECT_EQ(b->get<Square>(), clickable);
    EXPECT_EQ(b->get<Circle>(), nullptr);
    EXPECT_EQ(b->get<Marker>(), nullptr);
    // The static_cast supplies the adjusted address of the Clickable part, which is what the
    // look-up has to return.
    EXPECT_EQ(b->get<Clickable>(), static_cast<Clickable*>(clickable));
    EXPECT_EQ(b->getAll<Square>(), (std::vector<Square*>{clickable, square}));
    EXPECT_EQ(a->getAllInChildren<Shape>(), (std::vector<Shape*>{circle}));
  }
  // The remaining Square must take over as the first match, and Clickable must find nothing,
  // although both were answered by the removed component a moment ago.
  b->removeComponent(clickable);
  EXPECT_EQ(b->get<Square>(), square);
  EXPECT_EQ(b->get<Clickable>(), nullptr);
}

// A template root has a name, a tag and components like a scene object, yet only findTemplate
// returns it.
TEST_F(LookupTest, TemplatesAreNeverFound) {
  Object* t = world.makeTemplateRoot("Knight");
  t->setTag("Knight");
  t->add<Marker>();
  EXPECT_EQ(world.findByName("Knight"), nullptr);
  EXPECT_EQ(world.findWithTag("Knight"), nullptr);
  EXPECT_TRUE(world.findAllComponents<Marker>().empty());
  EXPECT_EQ(world.findTemplate("Knight"), t);
}

TEST_F(LookupTest, ComponentsInChildrenSkipHiddenUnlessAsked) {
  Object* unit = world.create("unit");
  Object* hidden = world.create("hidden", unit);
  auto* m = hidden->add<Marker>();
  hidden->setShown(false);
  EXPECT_EQ(unit->getInChildren<Marker>(), nullptr);
  EXPECT_EQ(unit->getInChildren<Marker>(true), m);
}

// Marking the root is enough: its child survives the clear with it. The handle to the unmarked
// level turns empty instead of dangling.
TEST_F(LookupTest, SceneClearKeepsSurvivors) {
  Object* music = world.create("music");
  world.create("child", music);
  world.keepAcrossLoads(music);
  Object* level = world.create("level");
  ObjectRef levelRef = level;
  world.clearScene();
  EXPECT_FALSE(levelRef);
  EXPECT_EQ(world.findByName("music"), music);
  EXPECT_NE(world.findByName("child"), nullptr);
}

}  // namespace
