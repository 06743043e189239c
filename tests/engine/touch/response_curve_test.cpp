/*
 * Checks a response curve made of straight segments against a table of points and inputs, then how
 * shapeAxis applies such a curve to a signed axis value.
 */
#include "engine/touch/response_curve.h"

#include <gtest/gtest.h>

namespace {

using engine::ResponseCurve;

struct CurveCase {
  const char* name;
  std::vector<engine::Vec2> points;
  float x;
  float expected;
};

TEST(ResponseCurve, EvaluatesBetweenAndBeyondItsPoints) {
  // Between points the value is interpolated linearly: 0.75 is halfway from 0.5 to 1, so the
  // result is 0.2 + 0.5 * (1 - 0.2) = 0.6.
  const std::vector<engine::Vec2> easeIn{{0, 0}, {0.5f, 0.2f}, {1, 1}};
  const CurveCase cases[] = {
      {"no points is the identity", {}, 0.3f, 0.3f},
      {"on a point", easeIn, 0.5f, 0.2f},
      {"between points", easeIn, 0.75f, 0.6f},
      {"below the first point holds it", {{0.2f, 0.1f}, {1, 1}}, 0.0f, 0.1f},
      {"beyond the last point holds it", easeIn, 1.5f, 1.0f},
      {"a step keeps the lower value at its x", {{0, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}}, 0.5f, 0.0f},
      {"and the upper one past it", {{0, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}}, 0.51f, 1.0f},
      {"points out of order do not divide by zero", {{0, 0}, {0.8f, 0.5f}, {0.4f, 1}}, 0.9f, 1.0f},
      {"a single point is constant", {{0.4f, 0.7f}}, 0.9f, 0.7f},
  };
  for (const CurveCase& c : cases) EXPECT_FLOAT_EQ(ResponseCurve{c.points}.evaluate(c.x), c.expected) << c.name;
}

TEST(ResponseCurve, ShapesBothHalvesOfAnAxisAlikeWithZeroCountingAsPositive) {
  const ResponseCurve squareish{{{0, 0.1f}, {1, 1}}};
  EXPECT_FLOAT_EQ(engine::shapeAxis(-1.0f, squareish), -1.0f);
  EXPECT_FLOAT_EQ(engine::shapeAxis(1.0f, squareish), 1.0f);
  // The curve sees the size of the input and the sign is put back afterwards: 0.1 + 0.5 * 0.9 =
  // 0.55, then negated. Zero has no sign to restore, so it gets the curve's positive start, 0.1.
  EXPECT_FLOAT_EQ(engine::shapeAxis(-0.5f, squareish), -0.55f);
  EXPECT_FLOAT_EQ(engine::shapeAxis(0.0f, squareish), 0.1f);
}

}  // namespace
