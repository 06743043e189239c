// Ranges in data: a number or [min, max].
#include "engine/fx/float_range.h"

#include <gtest/gtest.h>

namespace {

using engine::Codec;
using engine::FloatRange;
using engine::Value;

// A lone number fills both ends: 2.5 decodes to min 2.5 and max 2.5.
TEST(FloatRangeData, ANumberOrAPairDecodes) {
  engine::DecodeContext ctx;
  FloatRange r;
  ASSERT_TRUE(Codec<FloatRange>::decode(r, Value(2.5), ctx));
  EXPECT_EQ(r.min, 2.5f);
  EXPECT_EQ(r.max, 2.5f);
  ASSERT_TRUE(Codec<FloatRange>::decode(r, Value::array({1, 3}), ctx));
  EXPECT_EQ(r.min, 1.0f);
  EXPECT_EQ(r.max, 3.0f);
  // Encoding mirrors decoding: ends that differ become a pair, and equal ends such as 4 and 4
  // collapse to one number.
  EXPECT_EQ(Codec<FloatRange>::encode(r), Value::array({1.0f, 3.0f}));
  EXPECT_EQ(Codec<FloatRange>::encode(FloatRange{4, 4}), Value(4.0f));
}

TEST(FloatRangeData, BadFormsAreRefusedAndLeaveTheValue) {
  // Wrong type, too few elements, ends in descending order, and a bad second element after a good
  // first.
  const Value bad[] = {Value("fast"), Value::array({1}), Value::array({3, 1}), Value::array({1, "x"})};
  for (const Value& v : bad) {
    engine::DecodeContext ctx;
    // None of the bad inputs holds 7 or 8, so a decode that wrote min before finding max faulty
    // would show.
    FloatRange r{7, 8};
    EXPECT_FALSE(Codec<FloatRange>::decode(r, v, ctx));
    EXPECT_FALSE(ctx.error.empty());
    EXPECT_EQ(r.min, 7.0f);
    EXPECT_EQ(r.max, 8.0f);
  }
}

}  // namespace
