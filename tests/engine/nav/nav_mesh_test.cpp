// Building the mesh from surfaces and obstacles, and the queries on it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nav_test_support.h"

namespace {

using engine::Vec3;
using nav_test::insideFootprint;
using nav_test::LogCapture;
using nav_test::NavScene;

// Builds meshes from small layouts and probes them at points picked on either side of an expected
// edge. Boxes are placed, turned or switched off before the build, and the queries then answer
// from the result. The queries return optionals, so a bare true or false check asks whether
// walkable ground was found there, and a height of 0 still counts as true. Tests about messages
// create a LogCapture before the step that logs.
TEST_F(NavScene, WithoutSurfacesThereIsNoMeshAndQueriesFindNothing) {
  LogCapture log;
  obstacle(Vec3(0, 1, 0), Vec3(2, 2, 2));
  EXPECT_FALSE(navigation_.build(world()));
  EXPECT_FALSE(navigation_.hasMesh());
  EXPECT_FALSE(navigation_.nearestPoint(Vec3(0, 0, 0)));
  EXPECT_FALSE(navigation_.sampleHeight(Vec3(0, 0, 0)));
  EXPECT_FALSE(navigation_.findPath(Vec3(0, 0, 0), Vec3(1, 0, 1)));
  EXPECT_TRUE(log.lines().empty());  // a scene without navigation is no fault
}

TEST_F(NavScene, HeightsAreThoseOfTheSurfacesThemselves) {
  ground(40, 40, 0);
  // Spans x 25 to 35 while the first ground ends at x = 20, which leaves 5 m with no surface.
  ground(10, 10, 3.25f, 30, 0);  // a raised platform of its own
  build();
  // The height asked from does not have to be near the ground: this point is 10 m above its
  // surface and the next one 3.25 m below the platform.
  EXPECT_EQ(navigation_.sampleHeight(Vec3(5, 10, 5)), 0.0f);
  EXPECT_EQ(navigation_.sampleHeight(Vec3(30, 0, 1)), 3.25f);
  EXPECT_EQ(navigation_.nearestPoint(Vec3(5, 0, 5)), Vec3(5, 0, 5));
  EXPECT_EQ(navigation_.nearestPoint(Vec3(5, 2, 5)), Vec3(5, 0, 5));
  EXPECT_EQ(navigation_.nearestPoint(Vec3(30, 4, 2)), Vec3(30, 3.25f, 2));
  EXPECT_FALSE(navigation_.sampleHeight(Vec3(22.5f, 0, 0)));  // the gap between them
}

TEST_F(NavScene, ObstaclesAndTheirClearanceAreNotWalkable) {
  ground(40, 40);
  obstacle(Vec3(0, 1, 0), Vec3(4, 2, 4));
  build();
  const float clearance = navigation_.settings().agentRadius;
  EXPECT_FALSE(navigation_.sampleHeight(Vec3(0, 0, 0)));
  // The obstacle's face is at x = 2. This point is outside the box but within the margin kept
  // round it.
  EXPECT_FALSE(navigation_.sampleHeight(Vec3(2 + clearance * 0.5f, 0, 0)));
  // The extra 0.4 m, like the 0.35 m tolerance below, leaves room for a mesh edge that does not
  // lie exactly at the clearance.
  EXPECT_TRUE(navigation_.sampleHeight(Vec3(2 + clearance + 0.4f, 0, 0)));
  // This point is 0.5 m from the face at x = 2 and 1.8 m from the one at z = 2, so the shortest
  // way out is along x and z should hardly change.
  const Vec3 out = navigation_.nearestPoint(Vec3(1.5f, 0, 0.2f)).value();
  EXPECT_NEAR(out.x, 2 + clearance, 0.35f);
  EXPECT_NEAR(out.z, 0.2f, 0.05f);
}

TEST_F(NavScene, GroundUnderAHighObstacleStaysWalkable) {
  ground(40, 40);
  obstacle(Vec3(0, 4.5f, 0), Vec3(4, 1, 4));   // 4 m up: more than an agent's height
  obstacle(Vec3(10, 1.5f, 0), Vec3(4, 1, 4));  // 1 m up: no head room
  build();
  EXPECT_TRUE(navigation_.sampleHeight(Vec3(0, 0, 0)));
  EXPECT_FALSE(navigation_.sampleHeight(Vec3(10, 0, 0)));
}

TEST_F(NavScene, SurfacesTurnAndStretchWithTheirObject) {
  engine::Object* turned = ground(20, 4);
  turned->setRotation(engine::angleAxis(90, engine::kWorldUp));  // now 4 along x, 20 along z
  engine::Object* mirrored = ground(4, 4, 0, 30, 0);
  // The negative scale reverses the winding of the triangles, and the top must still count as
  // ground.
  mirrored->setLocalScale(Vec3(-3, 1, 3));  // 12 x 12 and wound the other way round
  build();
  // This point lies on the strip only after the turn, and the next one only before it, so both
  // results would swap if rotation were ignored.
  EXPECT_TRUE(navigation_.sampleHeight(Vec3(0, 0, 8)));
  EXPECT_FALSE(navigation_.sampleHeight(Vec3(8, 0, 0)));
  // 4 m from the centre: outside the unscaled half width of 2, inside the scaled one of 6.
  EXPECT_TRUE(navigation_.sampleHeight(Vec3(34, 0, 4)));
}

TEST_F(NavScene, ObstaclesTurnWithTheirObject) {
  ground(40, 40);
  engine::Object* o = obstacle(Vec3(0, 1, 0), Vec3(16, 2, 1));
  o->setRotation(engine::angleAxis(45, engine::kWorldUp));
  build();
  // About 5.7 m along the turned wall, whose half length is 8.
  EXPECT_FALSE(navigation_.sampleHeight(Vec3(4, 0, -4)));  // on the turned wall
  EXPECT_TRUE(navigation_.sampleHeight(Vec3(6, 0, 0)));    // where it stood before the turn
}

TEST_F(NavScene, HiddenOrDisabledSurfacesAndObstaclesAreLeftOut) {
  ground(40, 40);
  ground(10, 10, 0, 40, 0)->setShown(false);
  obstacle(Vec3(0, 1, 0), Vec3(4, 2, 4))->get<engine::NavObstacle>()->setEnabled(false);
  engine::Object* parent = world().create("Hidden group");
  // The obstacle itself stays shown. Only its parent is hidden, so the build has to take ancestors
  // into account.
  obstacle(Vec3(10, 1, 0), Vec3(4, 2, 4))->setParent(parent);
  parent->setShown(false);
  build();
  // This point and the next lie inside the two obstacles' footprints, so they are walkable only if
  // both were left out.
  EXPECT_TRUE(navigation_.sampleHeight(Vec3(0, 0, 0)));
  EXPECT_TRUE(navigation_.sampleHeight(Vec3(10, 0, 0)));
  EXPECT_FALSE(navigation_.sampleHeight(Vec3(40, 0, 0)));
}

TEST_F(NavScene, BoxesThatAreNotFiniteAreLoggedAndLeftOut) {
  LogCapture log;
  ground(40, 40);
  // One bad component of the size is enough for the box to be reported.
  ground(10, 10, 0, 40, 0)->get<engine::NavSurface>()->size.x = std::numeric_limits<float>::quiet_NaN();
  // Here the size is good and the object's position is not, so the check has to cover the placed
  // box.
  obstacle(Vec3(0, 1, 0), Vec3(4, 2, 4))->setPosition(Vec3(std::numeric_limits<float>::infinity(), 0, 0));
  // Also asserts that the build succeeds: bad boxes do not cost the scene its mesh.
  build();
  EXPECT_TRUE(navigation_.sampleHeight(Vec3(0, 0, 0)));
  EXPECT_TRUE(log.contains("NavSurface on 'Ground'"));
  EXPECT_TRUE(log.contains("NavObstacle on 'Obstacle'"));
}

TEST_F(NavScene, GroundTooSmallForAnAgentIsAnError) {
  LogCapture log;
  ground(0.6f, 0.6f);
  // Unlike a scene without surfaces, which stays silent, ground that yields no mesh is reported.
  EXPECT_FALSE(navigation_.build(world()));
  EXPECT_TRUE(log.contains("navigation mesh not built"));
}

TEST_F(NavScene, QueriesOfPointsThatAreNotFiniteAreRefused) {
  LogCapture log;
  ground(20, 20);
  build();
  // Only y is bad, so even the height query, whose answer is about x and z, has to check it.
  const Vec3 bad(0, std::numeric_limits<float>::quiet_NaN(), 0);
  EXPECT_FALSE(navigation_.nearestPoint(bad));
  EXPECT_FALSE(navigation_.sampleHeight(bad));
  EXPECT_FALSE(navigation_.findPath(bad, Vec3(0, 0, 0)));
  // One line for each refused query.
  EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(NavScene, PathGoesRoundTheObstacleAndEndsAtTheDestination) {
  ground(60, 40);
  // Spans z -12 to 12 on ground that spans -20 to 20, so the way round either end is open.
  const Vec3 wallCenter(0, 1, 0), wallSize(2, 2, 24);
  obstacle(wallCenter, wallSize);
  build();
  const engine::NavPath path = navigation_.findPath(Vec3(-15, 0, 0), Vec3(15, 0, 1)).value();
  EXPECT_TRUE(path.complete);
  ASSERT_GE(path.corners.size(), 4u);  // start, two turns round the wall's end, end
  EXPECT_EQ(path.corners.front(), Vec3(-15, 0, 0));
  EXPECT_EQ(path.corners.back(), Vec3(15, 0, 1));
  // Samples 21 points on each segment, both ends included, because a segment can cut through the
  // wall even when its corners are clear of it.
  for (size_t i = 0; i + 1 < path.corners.size(); ++i)
    for (int k = 0; k <= 20; ++k) {
      const Vec3 p = glm::mix(path.corners[i], path.corners[i + 1], static_cast<float>(k) / 20);
      EXPECT_FALSE(insideFootprint(p, wallCenter, wallSize)) << "segment " << i;
      EXPECT_EQ(p.y, 0.0f);
    }
}

TEST_F(NavScene, PathToGroundThatCannotBeReachedIsIncomplete) {
  // The two squares cover x -25 to -5 and 5 to 25, with a 10 m gap between them.
  ground(20, 20, 0, -15, 0);
  ground(20, 20, 0, 15, 0);
  build();
  // An unreachable goal still gives a path, so value() is expected to succeed and only the flag
  // tells the difference.
  const engine::NavPath path = navigation_.findPath(Vec3(-20, 0, 0), Vec3(20, 0, 0)).value();
  EXPECT_FALSE(path.complete);
  // The path stops on the starting square, whose edge is at x = -5.
  EXPECT_LT(path.corners.back().x, -5);
  EXPECT_TRUE(navigation_.findPath(Vec3(-20, 0, 0), Vec3(-10, 0, 5))->complete);
}

TEST_F(NavScene, InvalidSettingsAreLoggedAndReplaced) {
  LogCapture log;
  engine::NavMeshSettings settings;
  settings.cellSize = -1;
  settings.agentMaxSlope = 95;
  engine::NavigationSystem other(engine_, settings);
  // Each bad value falls back to its own default, and both are reported, so checking does not stop
  // at the first.
  EXPECT_EQ(other.settings().cellSize, engine::NavMeshSettings{}.cellSize);
  EXPECT_EQ(other.settings().agentMaxSlope, engine::NavMeshSettings{}.agentMaxSlope);
  EXPECT_TRUE(log.contains("cellSize"));
  EXPECT_TRUE(log.contains("agentMaxSlope"));
}

}  // namespace
