// The components as scenes and templates see them: registered fields, copies, and a scene load
// that builds the mesh and places the agents.
#include "engine/nav/nav_components.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "engine/core/registry.h"
#include "nav_test_support.h"

namespace {

using engine::NavAgent;
using engine::Vec3;
using nav_test::NavScene;

// Follows the navigation components from registration to walking agents. The field check reads the
// process-wide registry, and fieldNames dereferences the lookup directly, so its type must be
// registered before the call. The other tests use NavScene's single engine and navigation system,
// once with a mesh built by hand and once with a mesh that comes from loading FieldScene.
std::vector<std::string> fieldNames(std::string_view type) {
  std::vector<std::string> names;
  for (const auto& f : engine::registry().find(type)->fields) names.push_back(f.name);
  return names;
}

TEST(NavComponents, RegisterWithTheirFields) {
  engine::registerNavComponents();
  ASSERT_NE(engine::registry().find("NavAgent"), nullptr);
  // Whole vectors are compared, so a field that is added, renamed or moved fails here.
  EXPECT_EQ(fieldNames("NavAgent"), (std::vector<std::string>{"speed", "angularSpeed", "acceleration",
                                                              "stoppingDistance", "radius", "isStopped"}));
  EXPECT_EQ(fieldNames("NavSurface"), (std::vector<std::string>{"center", "size"}));
  EXPECT_EQ(fieldNames("NavObstacle"), (std::vector<std::string>{"center", "size"}));
}

TEST_F(NavScene, CopiesOfATemplateAgentKeepItsValuesAndSnapOntoTheMesh) {
  engine::registerNavComponents();
  ground(40, 40);
  build();
  engine::Object* unit = world().makeTemplateRoot("Knight");
  NavAgent* original = unit->add<NavAgent>();
  original->speed = 6;
  original->stoppingDistance = 2.5f;
  // Placed 0.25 m above ground whose top is at y = 0, so the exact position check after one frame
  // shows the snap.
  engine::Object* copy = world().instantiate(*unit, Vec3(3, 0.25f, 4), engine::identityRotation());
  NavAgent* a = copy->get<NavAgent>();
  EXPECT_EQ(a->speed, 6.0f);
  EXPECT_EQ(a->stoppingDistance, 2.5f);
  engine_.step(nav_test::kFrame);
  EXPECT_EQ(copy->position(), Vec3(3, 0, 4));
  a->setDestination(Vec3(-10, 0, 4));
  EXPECT_TRUE(runUntil([&] { return arrived(a); }, 5));
}

// Builds a scene of a field and one unit standing above it.
class FieldScene : public engine::SceneSource {
 public:
  bool prepareScene(std::string_view name) override { return name == "field"; }
  bool buildScene(engine::World& world, std::string_view, std::vector<engine::Object*>& roots) override {
    engine::Object* ground = world.create("Ground");
    // The box is 1 high, so a centre at -0.5 puts its top at y = 0.
    ground->setPosition(Vec3(0, -0.5f, 0));
    ground->add<engine::NavSurface>()->size = Vec3(30, 1, 30);
    engine::Object* unit = world.create("Unit");
    unit->setPosition(Vec3(2, 1, 2));
    unit->add<NavAgent>();
    roots = {ground, unit};
    return true;
  }
};

TEST_F(NavScene, ALoadedSceneGetsItsMeshAndItsAgentsStandOnIt) {
  FieldScene scenes;
  engine_.setSceneSource(&scenes);
  // Nothing in this test calls build, so the mesh checked next can only come from the load.
  ASSERT_TRUE(engine_.loadSceneNow("field"));
  EXPECT_TRUE(navigation_.hasMesh());
  engine::Object* unit = world().findByName("Unit");
  EXPECT_EQ(unit->position(), Vec3(2, 0, 2));  // placed when the mesh was built
  unit->get<NavAgent>()->setDestination(Vec3(-5, 0, -5));
  EXPECT_TRUE(runUntil([&] { return arrived(unit->get<NavAgent>()); }, 5));
}

}  // namespace
