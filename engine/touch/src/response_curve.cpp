#include "engine/touch/response_curve.h"

#include <cmath>

namespace engine {

void ResponseCurve::describe(Fields<ResponseCurve>& f) { f.field("points", &ResponseCurve::points); }

float ResponseCurve::evaluate(float x) const {
  if (points.empty()) return x;
  if (x <= points.front().x) return points.front().y;
  for (size_t i = 1; i < points.size(); ++i) {
    const Vec2 a = points[i - 1];
    const Vec2 b = points[i];
    // Reaching this segment means x > a.x, so b.x > a.x even for points out of order.
    if (x > b.x) continue;
    return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
  }
  return points.back().y;
}

float shapeAxis(float v, const ResponseCurve& curve) { return signOf(v) * curve.evaluate(std::fabs(v)); }

}  // namespace engine
