#include <gtest/gtest.h>

#include "engine/core/engine.h"

using namespace engine;

namespace {

struct Marker : Component {};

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
  EXPECT_EQ(panel->findChild("Start button"), button) << "child look-ups reach hidden objects";
  EXPECT_EQ(world.findByPath("Start panel/Start button"), button);
  panel->setShown(true);
  EXPECT_EQ(world.findByName("Start button"), button);
}

TEST_F(LookupTest, AllWithTagListsInCreationOrderIncludingRetagged) {
  Object* a = world.create("a");
  Object* b = world.create("b");
  Object* c = world.create("c");
  c->setTag("Enemy");
  a->setTag("Enemy");
  b->setTag("Knight");
  EXPECT_EQ(world.findAllWithTag("Enemy"), (std::vector<Object*>{a, c}));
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
