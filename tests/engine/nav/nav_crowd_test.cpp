// Many agents together: they keep apart, share routes and get past each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "nav_test_support.h"

namespace {

using engine::NavAgent;
using engine::Vec3;
using nav_test::flatDistance;
using nav_test::NavScene;

// Walks groups of agents across simple ground and measures some results after every frame, so a
// brief overlap counts as much as the final state. The NavScene tests lay out the ground, build
// the mesh, give out destinations and then step with runUntil, whose callback gathers the worst
// value seen. Spacing is taken in the xz plane with each pair compared once. The determinism check
// creates a new engine for each run, so that neither inherits anything from the other.
float closestPair(const std::vector<NavAgent*>& agents) {
  // Stays at the largest float when there are fewer than two agents.
  float closest = std::numeric_limits<float>::max();
  for (size_t i = 0; i < agents.size(); ++i)
    for (size_t j = i + 1; j < agents.size(); ++j)
      closest = std::min(closest, flatDistance(agents[i]->object().position(), agents[j]->object().position()));
  return closest;
}

TEST_F(NavScene, ManyAgentsSentToOnePointGatherRoundItWithoutPilingUp) {
  ground(60, 60);
  build();
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 40; ++i) {
    // Rows of eight, 1.5 m apart: agent 10 starts at x = -20 + 2 * 1.5 = -17 and z = -20 + 1 * 1.5
    // = -18.5.
    NavAgent* a =
        agent(Vec3(-20 + static_cast<float>(i % 8) * 1.5f, 0, -20 + static_cast<float>(i / 8) * 1.5f), 4.0f, 0.5f);
    a->setDestination(Vec3(10, 0, 10));
    agents.push_back(a);
  }
  float closestEver = std::numeric_limits<float>::max();
  // The condition is never met, so all 20 s (1200 frames) run and the crowd has time to settle.
  runUntil([] { return false; }, 20, [&] { closestEver = std::min(closestEver, closestPair(agents)); });
  // Radius 0.5 each: touching at 1 m. They pack round the point without squeezing into it.
  EXPECT_GT(closestEver, 0.9f);
  // The settled crowd is held to a tighter limit than the moving one.
  EXPECT_GT(closestPair(agents), 0.95f);
  int near = 0;
  float farthest = 0;
  for (NavAgent* a : agents) {
    const float d = flatDistance(a->object().position(), Vec3(10, 0, 10));
    // 0.5 is the stopping distance the agents were given, so this counts those that have arrived.
    near += d <= 0.5f ? 1 : 0;
    farthest = std::max(farthest, d);
  }
  EXPECT_GE(near, 1);  // the point holds one or two of them; the rest crowd round
  EXPECT_LE(near, 3);
  EXPECT_LT(farthest, 7.0f);  // a packed disc of 40 has a radius of about 3.5 m
}

TEST_F(NavScene, StandingAgentsAreNotPushedAside) {
  ground(60, 20);
  build();
  NavAgent* standing = agent(Vec3(0, 0, 0));
  standing->isStopped = true;
  standing->setDestination(Vec3(0, 0, 0));
  // The straight line to the goal passes about 0.1 m from the standing agent, far inside touching
  // distance, so the walker has to turn aside.
  NavAgent* walker = agent(Vec3(-10, 0, 0.2f), 4.0f);
  walker->setDestination(Vec3(10, 0, 0));
  float closest = std::numeric_limits<float>::max();
  EXPECT_TRUE(runUntil([&] { return arrived(walker); }, 12,
                       [&] { closest = std::min(closest, flatDistance(walker->object().position(), Vec3(0, 0, 0))); }));
  EXPECT_EQ(standing->object().position(), Vec3(0, 0, 0));
  EXPECT_GT(closest, 0.9f);  // walked round it
}

// The float parameter is the attacker's stopping distance.
class NavAgentSentToAnother : public NavScene, public ::testing::WithParamInterface<float> {};

// A unit attacking another walks up to it, even with a stopping distance shorter than the two
// radii (0.5 each) allow without touching.
TEST_P(NavAgentSentToAnother, GetsWithinItsStoppingDistance) {
  ground(40, 40);
  build();
  NavAgent* target = agent(Vec3(8, 0, 3));
  target->isStopped = true;
  NavAgent* attacker = agent(Vec3(-8, 0, -2), 3.5f, GetParam());
  // The destination is set after each frame but before the arrival check, so the first frame runs
  // without one and later checks use the target's current place.
  EXPECT_TRUE(
      runUntil([&] { return arrived(attacker); }, 10, [&] { attacker->setDestination(target->object().position()); }));
  EXPECT_EQ(target->object().position(), Vec3(8, 0, 3));
}

// Two values below the 1 m at which the agents touch, one equal to it and one above.
INSTANTIATE_TEST_SUITE_P(StoppingDistances, NavAgentSentToAnother, ::testing::Values(0.0f, 0.4f, 1.0f, 2.0f));

TEST_F(NavScene, TwoGroupsMeetingHeadOnGetPastEachOther) {
  ground(60, 12);
  build();
  std::vector<NavAgent*> east, west;
  for (int i = 0; i < 12; ++i) {
    // Both groups use the lanes z = -3, -1, 1 and 3, so they meet head on. For i = 6, z = -3 + 2 *
    // 2 = 1 and row = 1.5, giving starts at x = -21.5 and 21.5.
    const float z = -3.0f + static_cast<float>(i % 4) * 2.0f;
    const float row = static_cast<float>(i / 4) * 1.5f;
    NavAgent* e = agent(Vec3(-20 - row, 0, z), 3.5f, 1.0f);
    e->setDestination(Vec3(20, 0, z));
    east.push_back(e);
    NavAgent* w = agent(Vec3(20 + row, 0, z), 3.5f, 1.0f);
    w->setDestination(Vec3(-20, 0, z));
    west.push_back(w);
  }
  // Three agents share each goal and cannot all stand on it, so coming within 5 m along x is
  // enough.
  auto across = [&] {
    for (NavAgent* a : east)
      if (a->object().position().x < 15) return false;
    for (NavAgent* a : west)
      if (a->object().position().x > -15) return false;
    return true;
  };
  EXPECT_TRUE(runUntil(across, 40));
}

TEST_F(NavScene, AWaveSentToOneGoalSharesARouteRoundTheObstacle) {
  ground(80, 60);
  // The wall spans z -20 to 20 on ground that spans -30 to 30, which leaves a 10 m passage at
  // either end.
  const Vec3 wallCenter(0, 2, 0), wallSize(4, 4, 40);
  obstacle(wallCenter, wallSize);
  build();
  std::vector<NavAgent*> wave;
  for (int i = 0; i < 60; ++i) {
    NavAgent* a =
        agent(Vec3(-30 + static_cast<float>(i % 6) * 1.2f, 0, -8 + static_cast<float>(i / 6) * 1.2f), 5.0f, 3.0f);
    a->setDestination(Vec3(30, 0, 0));
    wave.push_back(a);
  }
  bool entered = false;
  const bool allThere = runUntil(
      [&] { return std::all_of(wave.begin(), wave.end(), [](NavAgent* a) { return a->object().position().x > 20; }); },
      40,
      [&] {
        // Once true it stays true, so a single agent inside the wall for one frame fails the test.
        for (NavAgent* a : wave)
          entered = entered || nav_test::insideFootprint(a->object().position(), wallCenter, wallSize);
      });
  EXPECT_TRUE(allThere);
  EXPECT_FALSE(entered);
}

// Positions of a crowd after a few seconds, in a world of its own.
std::vector<Vec3> crowdAfterFiveSeconds() {
  engine::Engine engine;
  // Declared after the engine it refers to, so it is destroyed first.
  engine::NavigationSystem navigation(engine);
  engine::Object* ground = engine.world().create("Ground");
  ground->add<engine::NavSurface>()->size = Vec3(60, 0, 60);
  engine::Object* rock = engine.world().create("Rock");
  rock->add<engine::NavObstacle>()->size = Vec3(4, 2, 4);
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 30; ++i) {
    engine::Object* o = engine.world().create("Unit");
    o->setPosition(Vec3(-15 + static_cast<float>(i % 6), 0, -3 + static_cast<float>(i / 6)));
    NavAgent* a = o->add<NavAgent>();
    // Destinations are given before the mesh exists, so they have to survive until the build
    // below.
    a->setDestination(Vec3(10, 0, static_cast<float>(i % 3)));
    agents.push_back(a);
  }
  navigation.build(engine.world());
  for (int f = 0; f < 300; ++f) {
    // Sends one agent elsewhere after about 1.7 s, so a change of route in mid-walk is part of
    // what must repeat.
    if (f == 100) agents[7]->setDestination(Vec3(-10, 0, 10));
    engine.step(nav_test::kFrame);
  }
  std::vector<Vec3> positions;
  for (NavAgent* a : agents) positions.push_back(a->object().position());
  return positions;
}

TEST(NavDeterminism, TheSameScenarioEndsInTheSamePlaces) {
  const std::vector<Vec3> first = crowdAfterFiveSeconds();
  const std::vector<Vec3> second = crowdAfterFiveSeconds();
  ASSERT_EQ(first.size(), second.size());
  // Compared exactly, without a tolerance: any drift between the runs is a failure.
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "agent " << i;
  // Agent 0 starts at x = -15. Without this check, two runs in which nobody moved would also pass.
  EXPECT_GT(first[0].x, -5);  // they did walk
}

}  // namespace
