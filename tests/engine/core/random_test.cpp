/*
 * Checks the ranges and the repeatability of RandomGenerator, with fixed seeds so that a result is
 * the same on every run.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"

using namespace engine;

TEST(RandomTest, IntegerRangeExcludesTheUpperEndAndAnEmptyRangeGivesItsStart) {
  RandomGenerator r(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(r.range(0, 3));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(r.range(0, 0), 0);
    EXPECT_EQ(r.range(0, 1), 0) << "two spawn points: the last is never drawn";
    // A reversed range counts as empty and also gives its start.
    EXPECT_EQ(r.range(5, 2), 5);
  }
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
  RandomGenerator r(3);
  float lo = 1e9f, hi = -1e9f;
  // An even draw misses the last ten-thousandth of the range 200000 times in a row with a chance
  // of about e^-20, so the bounds below are not a matter of luck.
  for (int i = 0; i < 200000; ++i) {
    const float v = r.range(1.0f, 2.0f);
    ASSERT_GE(v, 1.0f);
    ASSERT_LE(v, 2.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, 1.0001f);
  EXPECT_GT(hi, 1.9999f);
  EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
  RandomGenerator a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    // Each generator advances once per turn, which keeps the three sequences aligned.
    const uint32_t x = a.next();
    EXPECT_EQ(x, b.next());
    differs |= x != c.next();
  }
  EXPECT_TRUE(differs);
}
