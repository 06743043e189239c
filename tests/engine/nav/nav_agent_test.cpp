// One agent at a time: arrival, time scale, the stopped and enabled flags, obstacles, destinations
// off the mesh, placement and turning.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/time.h"
#include "nav_test_support.h"

namespace {

using engine::NavAgent;
using engine::Vec3;
using nav_test::flatDistance;
using nav_test::insideFootprint;
using nav_test::LogCapture;
using nav_test::NavScene;

// ---------------------------------------------------------------- arrival

struct ArrivalCase {
  // At 0 the agent has to come to rest exactly on the destination, since the same number bounds
  // the final distance.
  float stoppingDistance;
  Vec3 destination;
};

class NavAgentArrival : public NavScene, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(NavAgentArrival, StopsWithinItsStoppingDistanceAndStays) {
  const ArrivalCase c = GetParam();
  ground(60, 60);
  // The ground has to be in place before build, which makes the mesh the agent walks on.
  build();
  NavAgent* a = agent(Vec3(-20, 0, -5), 3.5f, c.stoppingDistance);
  a->setDestination(c.destination);
  ASSERT_TRUE(runUntil([&] { return arrived(a); }, 20));
  run(0.5);  // comes to rest
  const Vec3 rest = a->object().position();
  EXPECT_LE(engine::distance(rest, c.destination), c.stoppingDistance);
  EXPECT_EQ(rest.y, 0.0f);  // the base point lies on the ground itself
  EXPECT_TRUE(a->hasPath());
  EXPECT_LE(a->remainingDistance(), c.stoppingDistance);
  run(2);
  // Exact equality over two more seconds: an agent at rest must not creep or jitter, even by a
  // rounding error.
  EXPECT_EQ(a->object().position(), rest);
}

// In the last case the agent starts inside its stopping distance: from (-20, -5) to (5, 0) is
// about 25.5, under 30, so it should count as arrived where it stands.
INSTANTIATE_TEST_SUITE_P(StoppingDistances, NavAgentArrival,
                         ::testing::Values(ArrivalCase{0, Vec3(20, 0, 5)}, ArrivalCase{0.5f, Vec3(20, 0, 5)},
                                           ArrivalCase{2, Vec3(15, 0, -10)}, ArrivalCase{5, Vec3(0, 0, 20)},
                                           ArrivalCase{30, Vec3(5, 0, 0)}));

TEST_F(NavScene, WalksAtItsSpeedAfterAccelerating) {
  ground(80, 20);
  build();
  NavAgent* a = agent(Vec3(-35, 0, 0), 4.0f);
  a->acceleration = 8;
  a->setDestination(Vec3(35, 0, 0));
  Vec3 last = a->object().position();
  float fastest = 0;
  // The condition never holds, so this runs the full 3 s; the last lambda is a hook for sampling
  // the position each frame.
  runUntil([] { return false; }, 3,
           [&] {
             const Vec3 now = a->object().position();
             // Speed is measured from outside, as distance covered in a frame over the frame's
             // length, and does not rely on what the agent reports.
             fastest = std::max(fastest, engine::distance(now, last) / static_cast<float>(nav_test::kFrame));
             last = now;
           });
  EXPECT_LE(fastest, 4.0f * 1.001f);
  EXPECT_GE(fastest, 4.0f * 0.99f);
  // Half a second (1 m) to reach full speed at 8 m/s², then 2.5 s at 4 m/s: 11 m in 3 s.
  EXPECT_NEAR(last.x, -35 + 11.0f, 0.3f);
  EXPECT_NEAR(last.z, 0, 1e-3f);
}

TEST_F(NavScene, SettingTheSameDestinationEveryFrameDoesNotHoldTheAgentUp) {
  ground(60, 20);
  build();
  NavAgent* a = agent(Vec3(-20, 0, 0));
  // The control: the same walk on a lane 6 away, with its destination set only once. Equal x at
  // the end means repeated calls restart neither the acceleration nor the path.
  NavAgent* b = agent(Vec3(-20, 0, 6));
  a->setDestination(Vec3(20, 0, 0));
  b->setDestination(Vec3(20, 0, 6));
  runUntil([] { return false; }, 4, [&] { a->setDestination(Vec3(20, 0, 0)); });
  EXPECT_NEAR(a->object().position().x, b->object().position().x, 1e-4f);
}

TEST_F(NavScene, FollowsADestinationThatMovesEveryFrame) {
  ground(60, 60);
  build();
  NavAgent* chaser = agent(Vec3(-20, 0, -20), 5.0f, 1.0f);
  Vec3 target(0, 0, 0);
  int frame = 0;
  runUntil([] { return false; }, 8,
           [&] {
             ++frame;
             // Round a circle at about 1.8 m/s.
             target = Vec3(10 * std::cos(static_cast<float>(frame) * 0.003f), 0,
                           10 * std::sin(static_cast<float>(frame) * 0.003f));
             chaser->setDestination(target);
           });
  // The target covers 10 * 0.003 * 60 = 1.8 a second against the chaser's 5, so it is caught well
  // within 8 s. The bound is the stopping distance of 1 plus some lag.
  EXPECT_LE(engine::distance(chaser->object().position(), target), 1.5f);
}

// ---------------------------------------------------------------- time scale, stopped, enabled

TEST_F(NavScene, StandsStillAtTimeScaleZeroAndWalksOnAfter) {
  ground(60, 20);
  build();
  NavAgent* a = agent(Vec3(-20, 0, 0));
  a->setDestination(Vec3(20, 0, 5));
  run(1);
  const Vec3 position = a->object().position();
  const engine::Quat rotation = a->object().rotation();
  // Shows the agent was really under way; otherwise standing still below would prove nothing.
  ASSERT_GT(position.x, -19);
  engine::Time::setTimeScale(0);
  run(1);
  EXPECT_EQ(a->object().position(), position);
  EXPECT_EQ(a->object().rotation(), rotation);
  engine::Time::setTimeScale(1);
  EXPECT_TRUE(runUntil([&] { return arrived(a); }, 20));
}

TEST_F(NavScene, StoppedAgentHaltsKeepsItsDestinationAndResumes) {
  ground(60, 20);
  build();
  NavAgent* a = agent(Vec3(-20, 0, 0));
  a->setDestination(Vec3(20, 0, 0));
  run(1);
  a->isStopped = true;
  // One step is allowed for the flag to take effect before the position is read; from then on it
  // has to stay exactly the same.
  engine_.step(nav_test::kFrame);
  const Vec3 halted = a->object().position();
  run(1);
  EXPECT_EQ(a->object().position(), halted);
  a->setDestination(Vec3(20, 0, 5));
  EXPECT_TRUE(a->isStopped);  // a new destination leaves the flag alone
  run(1);
  EXPECT_EQ(a->object().position(), halted);
  EXPECT_EQ(a->destination(), Vec3(20, 0, 5));
  a->isStopped = false;
  // It resumes towards the destination set while it was stopped, not the earlier one.
  EXPECT_TRUE(runUntil([&] { return arrived(a); }, 20));
}

TEST_F(NavScene, DisabledAgentNeverMovesItsObjectAndWritesToItAreHarmless) {
  ground(60, 20);
  build();
  NavAgent* a = agent(Vec3(-20, 2, 0));  // above the ground: an enabled agent would snap down
  a->setEnabled(false);
  a->setDestination(Vec3(20, 0, 0));
  run(0.5);
  EXPECT_EQ(a->object().position(), Vec3(-20, 2, 0));
  // Flag changes, a new destination and a warp all reach the agent while it is disabled. None may
  // move the object, and warp reports its refusal by returning false.
  a->isStopped = true;
  a->isStopped = false;
  a->setDestination(Vec3(10, 0, 5));
  EXPECT_FALSE(a->warp(Vec3(0, 0, 0)));
  a->object().setPosition(Vec3(-10, 2, 3));  // game code moves it meanwhile
  run(0.5);
  EXPECT_EQ(a->object().position(), Vec3(-10, 2, 3));

  a->setEnabled(true);
  engine_.step(nav_test::kFrame);
  EXPECT_NEAR(a->object().position().x, -10, 0.1f);  // carries on from where it was put
  // The first enabled step drops it from height 2 onto the ground, which it had not done while
  // disabled.
  EXPECT_EQ(a->object().position().y, 0.0f);
  EXPECT_TRUE(runUntil([&] { return arrived(a); }, 20));
}

TEST_F(NavScene, HiddenAgentDoesNotMove) {
  ground(60, 20);
  build();
  NavAgent* a = agent(Vec3(-20, 0, 0));
  a->setDestination(Vec3(20, 0, 0));
  run(0.5);
  // Hiding the object halts the agent just as disabling the component does, though its destination
  // is still set.
  a->object().setShown(false);
  const Vec3 position = a->object().position();
  run(1);
  EXPECT_EQ(a->object().position(), position);
}

TEST_F(NavScene, ContinuesFromWhereGameCodePutsIt) {
  ground(60, 20);
  build();
  NavAgent* a = agent(Vec3(-20, 0, 0));
  a->setDestination(Vec3(20, 0, 0));
  run(1);
  // The agent has to take its place from the object each step. Working from a position of its own,
  // it would pull the object back to where the walk had got to.
  a->object().setPosition(Vec3(10, 0, 5));
  engine_.step(nav_test::kFrame);
  EXPECT_GT(a->object().position().x, 10);
  // Allows for one frame's walk away from the new place, but not for a jump.
  EXPECT_LT(flatDistance(a->object().position(), Vec3(10, 0, 5)), 0.2f);
  EXPECT_TRUE(runUntil([&] { return arrived(a); }, 10));
}

// ---------------------------------------------------------------- obstacles and the mesh's edge

TEST_F(NavScene, WalksRoundAnObstacleWithoutEverEnteringIt) {
  ground(60, 40);
  // The wall covers x from -1 to 1 and z from -12 to 12 on ground reaching z = 20 either way, so
  // it blocks the straight line but leaves a way round both ends.
  const Vec3 wallCenter(0, 1, 0), wallSize(2, 2, 24);
  obstacle(wallCenter, wallSize);
  build();
  NavAgent* a = agent(Vec3(-15, 0, 0), 5.0f);
  a->setDestination(Vec3(15, 0, 0));
  float walked = 0;
  Vec3 last = a->object().position();
  bool entered = false;
  EXPECT_TRUE(runUntil([&] { return arrived(a); }, 20,
                       [&] {
                         const Vec3 now = a->object().position();
                         // The footprint is widened by 0.25 on each side, so the agent must keep
                         // clear of the faces. The result accumulates, since an entry midway would
                         // be gone by the time it arrives.
                         entered = entered || insideFootprint(now, wallCenter, wallSize + Vec3(0.5f, 0, 0.5f));
                         walked += engine::distance(now, last);
                         last = now;
                       }));
  EXPECT_FALSE(entered);
  // The straight line is 30 long. Round the corners at z = 12 it is about 18.4 + 2 + 18.4 = 38.9,
  // so a total above 38 shows the detour was walked.
  EXPECT_GT(walked, 38.0f);  // round the end of the wall, not through it
}

TEST_F(NavScene, LongFramesDoNotCarryItThroughAnObstacle) {
  ground(60, 40);
  const Vec3 wallCenter(0, 1, 0), wallSize(2, 2, 24);
  obstacle(wallCenter, wallSize);
  build();
  NavAgent* a = agent(Vec3(-15, 0, 3), 8.0f);
  a->acceleration = 0;  // full speed at once: 2 m a frame
  a->setDestination(Vec3(15, 0, -3));
  bool entered = false;
  // At most 120 steps of 0.25 s, which is 30 s of simulated time, so an agent that gets stuck ends
  // the loop instead of hanging the test.
  for (int i = 0; i < 120 && !arrived(a); ++i) {
    // A stride of 8 * 0.25 = 2 is as long as the wall is thick, so a step that ignored the mesh
    // could start on one side and end on the other.
    engine_.step(0.25);
    entered = entered || insideFootprint(a->object().position(), wallCenter, wallSize);
  }
  EXPECT_TRUE(arrived(a));
  EXPECT_FALSE(entered);
}

TEST_F(NavScene, AgentsInsideAnObstacleOrAboveTheGroundSnapOntoTheMeshAtStart) {
  // The ground lies at 1.5 instead of 0, so the height checks below cannot pass by a default of
  // zero.
  ground(40, 40, 1.5f);
  obstacle(Vec3(0, 2, 0), Vec3(4, 2, 4));
  build();
  NavAgent* high = agent(Vec3(10, 6, 10));
  NavAgent* inside = agent(Vec3(0.5f, 1.5f, 0));
  engine::Time::setTimeScale(0);  // placing is not walking: it happens at time scale 0 too
  engine_.step(nav_test::kFrame);
  EXPECT_EQ(high->object().position(), Vec3(10, 1.5f, 10));
  const Vec3 out = inside->object().position();
  EXPECT_FALSE(insideFootprint(out, Vec3(0, 0, 0), Vec3(4, 0, 4)));
  // From x = 0.5 the +x face at 2 is 1.5 away, against 2.5 to the -x face and 2 to either z face.
  // The bound of 3 leaves room for the agents' clearance.
  EXPECT_LT(flatDistance(out, Vec3(0.5f, 0, 0)), 3.0f);  // the nearest way out: the +x side
  EXPECT_EQ(out.y, 1.5f);
}

// A destination with no walkable ground at its own position; the name becomes the test's suffix.
struct OffMeshCase {
  const char* name;
  Vec3 destination;
};

class NavOffMeshDestination : public NavScene, public ::testing::WithParamInterface<OffMeshCase> {};

TEST_P(NavOffMeshDestination, GoesToTheNearestWalkablePointWithoutComplaint) {
  // Created first, so that anything logged while building, planning or walking is caught; the last
  // check expects nothing.
  LogCapture log;
  ground(40, 40);
  obstacle(Vec3(10, 1, 0), Vec3(6, 2, 6));
  build();
  NavAgent* a = agent(Vec3(-10, 0, 0), 5.0f, 0.1f);
  a->setDestination(GetParam().destination);
  const Vec3 nearest = navigation_.nearestPoint(GetParam().destination).value();
  // Measured to the nearest mesh point and not to the destination, which lies up to 3000 away and
  // is never reached. The 0.1 is the stopping distance given to the agent.
  EXPECT_TRUE(runUntil([&] { return engine::distance(a->object().position(), nearest) <= 0.1f; }, 20));
  run(1);
  EXPECT_LE(engine::distance(a->object().position(), nearest), 0.1f);
  EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Destinations, NavOffMeshDestination,
                         ::testing::Values(OffMeshCase{"InsideAnObstacle", Vec3(10.5f, 0, 1)},
                                           OffMeshCase{"BeyondTheEdge", Vec3(-5, 0, 60)},
                                           OffMeshCase{"HighAbove", Vec3(-5, 40, 5)},
                                           OffMeshCase{"FarAway", Vec3(3000, -200, 0)}),
                         [](const ::testing::TestParamInfo<OffMeshCase>& c) { return std::string(c.param.name); });

TEST_F(NavScene, DestinationOnGroundItCannotReachTakesItToTheNearestReachablePoint) {
  // The fields cover x from -25 to -5 and from 5 to 25, which leaves a gap of 10 that no path
  // crosses.
  ground(20, 20, 0, -15, 0);  // two fields with a gap between them
  ground(20, 20, 0, 15, 0);
  build();
  NavAgent* a = agent(Vec3(-20, 0, 0), 5.0f);
  a->setDestination(Vec3(20, 0, 3));
  // The remaining distance runs to the end of the path, the nearest reachable point, so it falls
  // to 0 even though the destination is across the gap. The hasPath check keeps the 0 of an agent
  // without a path from ending the run early.
  EXPECT_TRUE(runUntil([&] { return a->hasPath() && a->remainingDistance() <= 0; }, 20));
  const Vec3 at = a->object().position();
  EXPECT_NEAR(at.x, -5.6f, 0.35f);  // the near field's edge, less the agents' clearance
  EXPECT_NEAR(at.z, 3, 0.35f);
}

// ---------------------------------------------------------------- placing and turning

TEST_F(NavScene, WarpPlacesAtOnceAndKeepsTheDestination) {
  ground(60, 20);
  build();
  NavAgent* a = agent(Vec3(-20, 0, 0));
  a->setDestination(Vec3(20, 0, 0));
  run(0.5);
  ASSERT_TRUE(a->warp(Vec3(15, 3, 2)));
  // Checked with no step in between, so the warp itself must move the object. The requested height
  // of 3 comes down to the ground at 0.
  EXPECT_EQ(a->object().position(), Vec3(15, 0, 2));
  EXPECT_EQ(a->destination(), Vec3(20, 0, 0));
  // Only about 5.4 is left from (15, 2) to (20, 0), so a short limit is enough; a walk carried on
  // from the old place would still have most of its 40 to go.
  EXPECT_TRUE(runUntil([&] { return arrived(a); }, 3));
}

TEST_F(NavScene, WarpWithoutAMeshOrToAPointThatIsNotFiniteFails) {
  LogCapture log;
  NavAgent* a = agent(Vec3(1, 2, 3));
  // No mesh has been built yet, so there is nothing to place the agent on. The mesh is built
  // before the next warp, which leaves the NaN as the only reason for that one to fail.
  EXPECT_FALSE(a->warp(Vec3(0, 0, 0)));
  ground(20, 20);
  build();
  EXPECT_FALSE(a->warp(Vec3(std::numeric_limits<float>::quiet_NaN(), 0, 0)));
  EXPECT_TRUE(log.contains("not finite"));
  a->setDestination(Vec3(0, std::numeric_limits<float>::infinity(), 0));
  // The infinite destination is dropped, not stored, so the agent is left with none.
  EXPECT_FALSE(a->hasDestination());
}

TEST_F(NavScene, TurnsToFaceTheWayItWalksAtItsAngularSpeed) {
  ground(60, 60);
  build();
  NavAgent* a = agent(Vec3(0, 0, 0));
  a->angularSpeed = 90;
  a->setDestination(Vec3(20, 0, 0));  // along +x; it starts facing +z
  engine_.step(nav_test::kFrame);
  engine_.step(nav_test::kFrame);
  const Vec3 early = a->object().forward();
  // With x first and z second, atan2 gives the heading from +z towards +x: 0 at the start and 90
  // once it faces its way.
  const float turned = glm::degrees(std::atan2(early.x, early.z));
  EXPECT_GT(turned, 0.0f);
  // Two frames at 90 degrees a second allow 90 * 2 / 60 = 3 degrees; snapping straight to the path
  // would show 90.
  EXPECT_LE(turned, 90.0f * 2 / 60 + 1e-3f);
  // The quarter turn takes 1 s at this rate, so 1.5 s is enough to finish it.
  run(1.5);
  const Vec3 late = a->object().forward();
  EXPECT_NEAR(late.x, 1, 1e-3f);
  EXPECT_NEAR(late.y, 0, 1e-3f);
}

TEST_F(NavScene, HasNoPathOrDistanceWithoutADestination) {
  ground(20, 20);
  build();
  NavAgent* a = agent(Vec3(0, 0, 0));
  engine_.step(nav_test::kFrame);
  EXPECT_FALSE(a->hasDestination());
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->remainingDistance(), 0.0f);
  a->setDestination(Vec3(5, 0, 0));
  // setDestination leaves planning to the next step. Until then the distance is infinite, so a
  // comparison with a stopping distance cannot take the agent for arrived.
  EXPECT_EQ(a->remainingDistance(), std::numeric_limits<float>::infinity());  // not planned yet
  engine_.step(nav_test::kFrame);
  EXPECT_TRUE(a->hasPath());
  // The path is 5 long, and the tolerance covers what was walked during the step that planned it.
  EXPECT_NEAR(a->remainingDistance(), 5.0f, 0.05f);
}

TEST_F(NavScene, AnObstacleAddedLaterIsWalkedRoundAfterARebuild) {
  ground(60, 40);
  build();
  NavAgent* a = agent(Vec3(-15, 0, 0), 5.0f);
  a->setDestination(Vec3(15, 0, 0));
  // The agent is already following a straight path when the wall appears across it, so the rebuild
  // has to make it plan again.
  run(0.5);
  const Vec3 wallCenter(0, 1, 0), wallSize(2, 2, 20);
  obstacle(wallCenter, wallSize);
  ASSERT_TRUE(navigation_.rebuild());
  bool entered = false;
  EXPECT_TRUE(runUntil([&] { return arrived(a); }, 20,
                       [&] { entered = entered || insideFootprint(a->object().position(), wallCenter, wallSize); }));
  EXPECT_FALSE(entered);
}

TEST_F(NavScene, AgentsOutliveTheirSystemAndObjectsGoMidWalk) {
  ground(40, 40);
  build();
  NavAgent* keep = agent(Vec3(-10, 0, 0));
  NavAgent* gone = agent(Vec3(-10, 0, 4));
  keep->setDestination(Vec3(10, 0, 0));
  gone->setDestination(Vec3(10, 0, 4));
  run(0.5);
  // Destroyed halfway through a walk. The system has to let go of this agent and still carry the
  // other one on.
  world().destroy(&gone->object());
  run(0.5);
  EXPECT_GT(keep->object().position().x, -8);
  NavAgent* orphan = nullptr;
  {
    // The agent made in this block belongs to this system, which is destroyed at the closing brace
    // while the agent lives on.
    engine::NavigationSystem second(engine_);  // the current system while it lives
    orphan = agent(Vec3(0, 0, 0));
  }
  orphan->setDestination(Vec3(0, 0, 10));
  // With its system gone the agent still accepts calls, but they have no effect: warp fails, no
  // path appears, and the steps below leave the object where it was.
  EXPECT_FALSE(orphan->warp(Vec3(1, 0, 1)));
  EXPECT_FALSE(orphan->hasPath());
  run(0.5);
  EXPECT_EQ(orphan->object().position(), Vec3(0, 0, 0));
}

}  // namespace
