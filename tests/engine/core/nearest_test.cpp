// The nearest object with a tag: the smallest distance, and among equal distances the earliest
// made, equal meaning equal as the distance rounds, not as its square does.
#include <gtest/gtest.h>

#include "engine/core/engine.h"

using namespace engine;

namespace {

TEST(NearestTest, TheEarliestOfEquallyNearOnesWinsAsTheDistanceRounds) {
  struct Case {
    const char* what;
    Vec3 earlier, later;
    bool earlierWins;
  };
  const Case cases[] = {
      {"the later one is nearer", {3, 0, 0}, {0, 0, 2}, false},
      {"the earlier one is nearer", {0, 1, 0}, {2, 0, 0}, true},
      {"equally near", {0, 0, -2}, {2, 0, 0}, true},
      // The squares differ in the last bit, the roots do not: still a tie.
      {"equal roots of different squares", {1.83838904f, 0, 1.62654722f}, {1.83838904f, 0, 1.6265471f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    World& world = engine.world();
    Object* earlier = world.create("earlier");
    earlier->setTag("Enemy");
    earlier->setPosition(c.earlier);
    Object* later = world.create("later");
    later->setTag("Enemy");
    later->setPosition(c.later);
    world.create("untagged")->setPosition({0, 0, 0.5f});
    for (bool plain : {false, true}) {
      world.setPlainScans(plain);
      EXPECT_EQ(world.findNearestWithTag("Enemy", {0, 0, 0}), c.earlierWins ? earlier : later);
    }
  }
}

}  // namespace
