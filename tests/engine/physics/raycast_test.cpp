/*
 * Casts rays into small scenes and checks what comes back: the nearest collider with its point,
 * normal and distance, or a cleared result on a miss or a malformed ray. The tests place objects
 * through the shared fixture, then ask by cast for a full hit, by hitName for just the name (empty
 * on a miss), or call Physics directly where the return value or the error log matters. New and
 * removed objects count at once, but a position set by game code counts only after a frame has
 * run.
 */
#include <cmath>

#include "physics_test_support.h"

namespace physics_test {
namespace {

class PhysicsRaycast : public PhysicsTest {};

TEST_F(PhysicsRaycast, HitsTheNearestColliderWithItsPointNormalAndDistance) {
  // Created far to near, so that the nearest is not the first one registered.
  sphere("far", {0, 0, 15}, 1);
  box("middle", {0, 0, 10});
  // One unit deep and centred at z 5, so the face towards the origin lies at 5 - 0.5 = 4.5.
  box("near", {0, 0, 5}, {2, 2, 1});

  const RaycastHit hit = cast({0, 0, 0}, {0, 0, 1});
  ASSERT_NE(hit.object, nullptr);
  EXPECT_EQ(hit.object->name(), "near");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  EXPECT_NEAR(glm::length(hit.normal), 1, 1e-5f);

  // From the other side the sphere is nearest; its normal faces the ray.
  const RaycastHit back = cast({0, 0.5f, 30}, {0, 0, -1});
  ASSERT_NE(back.object, nullptr);
  EXPECT_EQ(back.object->name(), "far");
  // The ray runs at y 0.5 past a sphere of radius 1, so it meets the surface sqrt(1 - 0.25) =
  // 0.866 in front of the centre, at z 15.866 after 14.134 units. The normal is the offset from
  // the centre, (0, 0.5, 0.866).
  const float z = 15 + std::sqrt(1 - 0.25f);
  EXPECT_NEAR(back.distance, 30 - z, 2e-3f);
  EXPECT_NEAR(back.normal.y, 0.5f, 2e-3f);
  EXPECT_NEAR(back.normal.z, std::sqrt(0.75f), 2e-3f);
}

TEST_F(PhysicsRaycast, NormalisesTheDirectionAndMeasuresInWorldUnits) {
  box("wall", {0, 0, 10});
  // The direction has length 7. Were the distance counted in multiples of it, the face at 9.5
  // would come out as about 1.36.
  const RaycastHit hit = cast({0, 0, 0}, {0, 0, 7});
  ASSERT_NE(hit.object, nullptr);
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

TEST_F(PhysicsRaycast, StopsAtMaxDistance) {
  box("wall", {0, 0, 10});  // face at 9.5
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}, 9.4f), "");
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}, 9.6f), "wall");
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}, 0), "");
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, -1}), "") << "nothing behind the origin";
}

TEST_F(PhysicsRaycast, UnlimitedRaysReachFarAndStayPrecise) {
  // Ten units deep, so the near face is at 4000 - 5 = 3995.
  box("far wall", {0, 0, 4000}, {10, 10, 10});
  const RaycastHit hit = cast({0, 0, 0}, {0, 0, 1});
  ASSERT_NE(hit.object, nullptr);
  EXPECT_NEAR(hit.distance, 3995, 0.01f);
}

TEST_F(PhysicsRaycast, PassesThroughTriggers) {
  box("ground", {0, 0, 0}, {10, 1, 10});
  // Spans y 2.5 to 3.5 on the ray's path, above the ground's top at 0.5, so it would be hit first
  // if triggers counted.
  sphere("flying arrow", {0, 3, 0}, 0.5f, /*trigger=*/true);
  EXPECT_EQ(hitName({0, 10, 0}, {0, -1, 0}), "ground");
}

TEST_F(PhysicsRaycast, MissesHiddenObjectsAndDisabledCollidersAtOnce) {
  Object* group = place("group", {0, 0, 0});
  Object* wall = place("wall", {0, 0, 5}, group);
  auto* collider = wall->add<BoxCollider>();
  // Stands behind the wall, so that a ray passing the wall has something to hit and is told apart
  // from a cast that finds nothing at all.
  box("backstop", {0, 0, 20});
  frames(1);
  ASSERT_EQ(hitName({0, 0, 0}, {0, 0, 1}), "wall");

  group->setShown(false);  // hiding a parent hides the wall
  // No frame runs between hiding and casting: the query must leave the wall out by itself.
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}), "backstop");
  group->setShown(true);
  frames(1);
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}), "wall");

  collider->setEnabled(false);
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}), "backstop");
  collider->setEnabled(true);
  frames(1);
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}), "wall");
}

TEST_F(PhysicsRaycast, SeesObjectsCreatedThisFrameAndForgetsRemovedOnes) {
  Object* wall = box("wall", {0, 0, 5});
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}), "wall") << "no frame has run yet";
  world().destroy(wall);
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}), "");

  Object* other = box("other", {0, 0, 5});
  auto* collider = other->get<BoxCollider>();
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}), "other");
  other->removeComponent(collider);
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}), "");
}

TEST_F(PhysicsRaycast, CollidersFollowObjectsMovedByGameCodeEvenAtTimeScaleZero) {
  // With game time stopped, frames(1) must still carry positions over to the colliders.
  engine.clock().timeScale = 0;
  Object* unit = place("unit", {0, 0, 5});
  unit->add<CapsuleCollider>();
  frames(1);
  unit->setPosition({3, 0, 5});
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}), "unit") << "until the next physics phase it is where it was";
  frames(1);
  EXPECT_EQ(hitName({0, 0, 0}, {0, 0, 1}), "");
  EXPECT_EQ(hitName({3, 0, 0}, {0, 0, 1}), "unit");
}

TEST_F(PhysicsRaycast, CastsStraightDown) {
  Object* ground = place("ground", {0, 0, 0});
  // The shape is set after the collider was added, and the first cast must use it though no frame
  // runs in between.
  ground->add<MeshCollider>()->shape = "plane";
  box("crate", {2, 1, 2}, {1, 2, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycastDown({-3, 5, 4}, 10, hit));
  EXPECT_EQ(hit.object, ground);
  EXPECT_NEAR(hit.point.x, -3, 1e-4f);
  EXPECT_NEAR(hit.point.y, 0, 1e-4f);
  EXPECT_NEAR(hit.point.z, 4, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
  ASSERT_TRUE(Physics::raycastDown({2, 5, 2}, 10, hit));
  EXPECT_EQ(hit.object->name(), "crate");
  // The crate is 2 high and centred at y 1, so its top is at 2, which is 3 below the start.
  EXPECT_NEAR(hit.distance, 3, 1e-3f);
  // The ground is 5 below, just out of reach. The hit still holds the crate from the call before,
  // so the null object shows that a miss clears it.
  EXPECT_FALSE(Physics::raycastDown({-3, 5, 4}, 4.9f, hit));
  EXPECT_EQ(hit.object, nullptr);
}

TEST_F(PhysicsRaycast, RejectsMalformedRaysWithAnError) {
  box("wall", {0, 0, 5});
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    Ray ray;
    float maxDistance;
  } cases[] = {
      {"zero direction", {{0, 0, 0}, {0, 0, 0}}, 10},
      {"NaN origin", {{nan, 0, 0}, {0, 0, 1}}, 10},
      {"infinite direction", {{0, 0, 0}, {0, 0, Physics::kUnlimited}}, 10},
      {"negative distance", {{0, 0, 0}, {0, 0, 1}}, -1},
      {"NaN distance", {{0, 0, 0}, {0, 0, 1}}, nan},
  };
  for (const Case& c : cases) {
    // A new log for each case, so that exactly one error is counted per call.
    ErrorLog errors;
    RaycastHit hit;
    // A stale value, to show that a rejected ray overwrites the hit instead of leaving it as it
    // was.
    hit.distance = 42;
    EXPECT_FALSE(Physics::raycast(c.ray, c.maxDistance, hit)) << c.what;
    EXPECT_EQ(hit.object, nullptr) << c.what;
    EXPECT_EQ(hit.distance, 0) << c.what << ": the hit is cleared";
    EXPECT_EQ(errors.lines.size(), 1u) << c.what;
  }
}

TEST(PhysicsRaycastWithoutSystem, HitsNothing) {
  Engine engine;
  RaycastHit hit;
  EXPECT_FALSE(Physics::raycast(Ray{{0, 0, 0}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.object, nullptr);
}

}  // namespace
}  // namespace physics_test
