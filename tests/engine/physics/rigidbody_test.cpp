/*
 * Steps rigid bodies frame by frame and compares their motion with values worked out by hand:
 * flight, drag, changes by game code, rest, kinematic parenting, hiding and refused settings. Most
 * bodies come from arrow, which takes a place and a start velocity, and frames(n) moves the world
 * on by n steps of kStep, sixty of them to the second. Forces and settings written between frames
 * act from the next step on, so the tests set first, then step, then read.
 */
#include <cmath>

#include "physics_test_support.h"

namespace physics_test {
namespace {

class PhysicsRigidbody : public PhysicsTest {};

// The arrow's throw: one force over one step, then free flight under gravity.
TEST_F(PhysicsRigidbody, AForceOverOneStepThenFallingFollowsTheFlight) {
  const float mass = 0.75f;
  const Vec3 force{0, 120, 550};
  Object* o = arrow("arrow", {0, 0, 0}, {0, 0, 0}, /*gravity=*/true);
  auto* body = o->get<Rigidbody>();
  body->mass = mass;
  body->addForce(force);

  // Force over mass times one step: 120 / 0.75 / 60 = 2.667 upwards and 550 / 0.75 / 60 = 12.222
  // forwards.
  const Vec3 v0 = force / mass * kStep;
  for (int k = 1; k <= 60; ++k) {
    frames(1);
    const float t = static_cast<float>(k) * kStep;
    // The integrator is symplectic Euler: gravity of step k acts before step k moves the body.
    const float fallen = kGravity * kStep * kStep * static_cast<float>(k * (k + 1)) / 2;
    ASSERT_NEAR(body->velocity().y, v0.y + kGravity * t, 1e-3f) << "step " << k;
    ASSERT_NEAR(body->velocity().z, v0.z, 1e-3f) << "step " << k;
    ASSERT_NEAR(o->position().z, v0.z * t, 1e-3f) << "step " << k;
    // Step j moves the body by j gains of falling speed, so the fall after k steps sums 1 to k,
    // which is k(k + 1) / 2 step squares: 1830 of them at k 60.
    ASSERT_NEAR(o->position().y, v0.y * t + fallen, 1e-3f) << "step " << k;
    // Against the continuous flight it differs by no more than half a step of gravity per second.
    const float analytic = v0.y * t + 0.5f * kGravity * t * t;
    // The continuous fall has k * k / 2 step squares, 1800 at k 60, so the two differ by k / 2 of
    // them, here 30. The bound is exactly that gap plus rounding.
    ASSERT_NEAR(o->position().y, analytic, 0.5f * -kGravity * kStep * t + 1e-3f) << "step " << k;
  }
}

TEST_F(PhysicsRigidbody, ForcesAddUpUntilTheNextStepAndActOnlyThere) {
  Object* o = arrow("arrow", {0, 0, 0}, {0, 0, 0});
  auto* body = o->get<Rigidbody>();
  body->mass = 2;
  body->addForce({0, 0, 60});
  body->addForce({0, 0, 60});
  frames(1);
  // Both forces count: 120 / 2 / 60 = 1 m/s.
  EXPECT_NEAR(body->velocity().z, 120.0f / 2 * kStep, 1e-4f);
  // A force kept after its step would raise the speed to 4 m/s over these three steps.
  frames(3);
  EXPECT_NEAR(body->velocity().z, 120.0f / 2 * kStep, 1e-4f) << "not an acceleration that lasts";
}

TEST_F(PhysicsRigidbody, DragDividesTheVelocityEachStep) {
  for (float drag : {0.0f, 0.5f, 5.0f}) {
    Object* o = arrow("arrow", {0, 0, 0}, {10, 0, 0});
    auto* body = o->get<Rigidbody>();
    body->drag = drag;
    frames(30);
    // Each step divides by 1 + drag * kStep. For drag 5 that is 1.0833, and 30 steps bring 10 m/s
    // down to about 0.906, where a continuous decay would give 0.82.
    EXPECT_NEAR(body->velocity().x, 10 / std::pow(1 + drag * kStep, 30.0f), 1e-3f) << "drag " << drag;
    world().destroy(o);
  }
}

TEST_F(PhysicsRigidbody, VelocitySetByGameCodeMovesTheBodyAndReadsBack) {
  Object* o = arrow("arrow", {0, 0, 0}, {0, 0, 0});
  auto* body = o->get<Rigidbody>();
  frames(2);
  body->setVelocity({3, 0, 0});
  // Read before a step has run, so the new value must be visible at once.
  EXPECT_EQ(body->velocity(), Vec3(3, 0, 0));
  frames(60);
  EXPECT_NEAR(o->position().x, 3, 1e-3f);
}

TEST_F(PhysicsRigidbody, GameCodeMayTurnOrMoveADynamicBodyInFlight) {
  Object* o = arrow("arrow", {0, 0, 0}, {6, 0, 0});
  frames(10);
  o->lookAt(o->position() + Vec3(1, 0, 0));  // an arrow facing its flight
  // Ten steps at 6 m/s have taken it to x 1. Put back to x 0, it must cover the same metre again
  // in the next ten.
  o->setPosition({0, 5, 0});
  frames(10);
  EXPECT_NEAR(o->position().x, 1, 1e-3f) << "moved, keeping its velocity";
  EXPECT_NEAR(o->position().y, 5, 1e-4f);
  const Vec3 facing = o->forward();
  EXPECT_NEAR(facing.x, 1, 1e-4f) << "the turn sticks: the body does not spin back";
}

TEST_F(PhysicsRigidbody, FallsOntoTheGroundAndRests) {
  box("ground", {0, -0.5f, 0}, {20, 1, 20});
  Object* crate = box("crate", {0, 3, 0});
  crate->add<Rigidbody>();
  frames(180);
  // The ground's top is at y 0, so a crate of side 1 rests with its centre at 0.5. The tolerance
  // leaves room for the solver's small gap or overlap.
  EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);
  EXPECT_NEAR(crate->get<Rigidbody>()->velocity().y, 0, 0.05f);
  EXPECT_EQ(hitName({0, 10, 0}, {0, -1, 0}), "crate");
}

TEST_F(PhysicsRigidbody, WithoutGravityItFloats) {
  Object* o = arrow("balloon", {0, 2, 0}, {0, 0, 0});
  frames(30);
  EXPECT_EQ(o->position(), Vec3(0, 2, 0));
}

// The arrow that sticks: stopped, made kinematic and placed under a moving unit.
TEST_F(PhysicsRigidbody, MadeKinematicAndParentedItFollowsItsParent) {
  Object* unit = place("unit", {0, 0, 0});
  Object* o = sphere("arrow", {0, 5, 0}, 0.25f);
  auto* body = o->add<Rigidbody>();
  frames(10);
  ASSERT_LT(o->position().y, 5.0f);

  body->setVelocity({0, 0, 0});
  body->isKinematic = true;
  o->setParent(unit);
  // Read after parenting, then compared exactly: the thirty moves of the unit to x 3 may change
  // the world position only.
  const Vec3 local = o->localPosition();
  for (int i = 1; i <= 30; ++i) {
    unit->setPosition({0.1f * static_cast<float>(i), 0, 0});
    frames(1);
  }
  EXPECT_EQ(o->localPosition(), local) << "the body no longer moves its object";
  const Vec3 expected = unit->transformPoint(local);
  EXPECT_NEAR(o->position().x, 3, 1e-4f);
  // Bullet's body went along: a ray finds it at the new place.
  RaycastHit hit = cast(expected + Vec3(0, 10, 0), {0, -1, 0});
  ASSERT_EQ(hit.object, o);
  // The ray comes from straight above, so it meets the top of the sphere, one radius of 0.25 over
  // the centre.
  EXPECT_NEAR(hit.point.y, expected.y + 0.25f, 1e-3f);

  world().destroy(unit);
  EXPECT_EQ(hitName(expected + Vec3(0, 10, 0), {0, -1, 0}), "") << "it went with its parent";
}

TEST_F(PhysicsRigidbody, MadeDynamicAgainItFalls) {
  Object* o = sphere("stone", {0, 5, 0}, 0.25f);
  auto* body = o->add<Rigidbody>();
  body->isKinematic = true;
  body->addForce({0, 100, 0});
  frames(30);
  EXPECT_EQ(o->position(), Vec3(0, 5, 0)) << "kinematic: no gravity, forces ignored";
  body->isKinematic = false;
  frames(30);
  // Half a second of fall from rest at ordinary gravity gives about 1.2 m and 4.9 m/s, so both
  // limits leave a margin.
  EXPECT_LT(o->position().y, 4.0f);
  EXPECT_LT(body->velocity().y, -4.0f);
}

TEST_F(PhysicsRigidbody, AHiddenBodyStandsStillAndKeepsItsVelocity) {
  Object* o = arrow("arrow", {0, 0, 0}, {6, 0, 0});
  frames(10);
  o->setShown(false);
  frames(10);
  // Ten steps at 6 m/s make one metre. The ten hidden steps add nothing, and the ten after showing
  // add the second metre.
  EXPECT_NEAR(o->position().x, 1, 1e-3f);
  o->setShown(true);
  frames(10);
  EXPECT_NEAR(o->position().x, 2, 1e-3f);
}

TEST_F(PhysicsRigidbody, UnusableSettingsAreReportedOnceAndReplaced) {
  struct Case {
    const char* what;
    float mass, drag;
  } cases[] = {{"zero mass", 0, 0}, {"negative mass", -1, 0}, {"NaN mass", std::nanf(""), 0},
               {"negative drag", 1, -2}, {"NaN drag", 1, std::nanf("")}};
  for (const Case& c : cases) {
    ErrorLog errors;
    Object* o = arrow("arrow", {0, 0, 0}, {0, 0, 0});
    auto* body = o->get<Rigidbody>();
    body->mass = c.mass;
    body->drag = c.drag;
    // At mass 1 without drag, 60 over one step of 1/60 s gives 1 m/s, so a single number checks
    // both replacements.
    body->addForce({0, 60, 0});
    // The bad value stays set through all five steps, yet only one error may be logged.
    frames(5);
    EXPECT_EQ(errors.lines.size(), 1u) << c.what;
    EXPECT_NEAR(body->velocity().y, 1, 1e-3f) << c.what << ": as mass 1 without drag";
    world().destroy(o);
  }
}

TEST_F(PhysicsRigidbody, RejectsNonFiniteForcesAndVelocities) {
  ErrorLog errors;
  Object* o = arrow("arrow", {0, 0, 0}, {1, 0, 0});
  auto* body = o->get<Rigidbody>();
  body->addForce({std::nanf(""), 0, 0});
  body->setVelocity({0, Physics::kUnlimited, 0});
  // Both refused calls must leave the start velocity alone: 1 m/s along x for a second, and y
  // exactly 0.
  frames(60);
  EXPECT_EQ(errors.lines.size(), 2u);
  EXPECT_NEAR(o->position().x, 1, 1e-3f);
  EXPECT_EQ(o->position().y, 0);
}

}  // namespace
}  // namespace physics_test
