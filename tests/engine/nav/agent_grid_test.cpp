// The crowd's neighbour grid against a walk over every agent.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "agent_grid.h"

namespace engine::nav {
namespace {

// Reach is a multiple of the two radii added together: agents of radius 0.3 are neighbours when
// closer than 1.5 * 0.6 = 0.9.
constexpr float kReach = 1.5f;

std::vector<uint32_t> inReachByWalk(const std::vector<GridEntry>& all, const GridEntry& self) {
  std::vector<uint32_t> slots;
  for (const GridEntry& other : all) {
    const Vec2 offset = self.position - other.position;
    const float range = kReach * (self.radius + other.radius);
    // Strictly less, so two agents of radius 0 on one spot do not see each other (0 < 0 fails),
    // while two of radius 0.3 on one spot do.
    if (other.slot != self.slot && glm::dot(offset, offset) < range * range) slots.push_back(other.slot);
  }
  std::sort(slots.begin(), slots.end());
  return slots;
}

// Packed crowds, one large agent that sets the cell size, agents on one spot, and agents of no size.
TEST(AgentGridTest, VisitsExactlyTheAgentsInReachOfEach) {
  // A fixed seed gives the same crowd on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> spread(-6.0f, 6.0f), size(0.2f, 0.5f);
  std::vector<GridEntry> all;
  for (uint32_t i = 0; i < 400; ++i) all.push_back({Vec2(spread(random), spread(random)), size(random), i});
  // Three times the largest random radius: it reaches a 0.5 agent from up to 1.5 * (1.5 + 0.5) = 3
  // away.
  all.push_back({Vec2(0, 0), 1.5f, 400});
  all.push_back({Vec2(2, 2), 0.3f, 401});
  all.push_back({Vec2(2, 2), 0.3f, 402});
  all.push_back({Vec2(-3, 1), 0.0f, 403});
  all.push_back({Vec2(-3, 1), 0.0f, 404});
  AgentGrid grid;
  grid.clear();
  for (const GridEntry& e : all) grid.add(e);
  // Built once all entries are in, with the same reach the queries pass.
  grid.build(kReach);

  for (const GridEntry& self : all) {
    std::vector<uint32_t> visited;
    grid.forEachInReach(self.position, self.radius, kReach, self.slot,
                        [&](const GridEntry& other, const Vec2& offset, float d2) {
                          visited.push_back(other.slot);
                          // The offset points from the neighbour to the asking agent; swapping the
                          // two would flip its sign.
                          EXPECT_EQ(offset, self.position - other.position);
                          EXPECT_EQ(d2, glm::dot(offset, offset));
                        });
    // The order of visits is no part of the contract, so both lists are sorted. A slot visited
    // twice still shows, as an extra element.
    std::sort(visited.begin(), visited.end());
    EXPECT_EQ(visited, inReachByWalk(all, self)) << "agent " << self.slot;
  }
}

TEST(AgentGridTest, AnEmptyGridVisitsNothing) {
  AgentGrid grid;
  grid.clear();
  grid.build(kReach);
  int visits = 0;
  grid.forEachInReach(Vec2(0, 0), 1.0f, kReach, 0, [&](const GridEntry&, const Vec2&, float) { ++visits; });
  EXPECT_EQ(visits, 0);
}

}  // namespace
}  // namespace engine::nav
