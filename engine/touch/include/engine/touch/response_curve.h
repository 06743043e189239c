#pragma once
// A response curve for on-screen sticks: maps a deflection in [0, 1] to an output, by straight
// lines between points given in increasing x. Outside the points it holds the end values; without
// points it is the identity.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

struct ResponseCurve {
  std::vector<Vec2> points;  // (deflection, output), x increasing

  static void describe(Fields<ResponseCurve>& f);
  float evaluate(float x) const;
};

// sign(v) x curve(|v|), with sign(0) = +1: the curve shapes both halves of an axis alike.
float shapeAxis(float v, const ResponseCurve& curve);

}  // namespace engine
