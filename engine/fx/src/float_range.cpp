/*
 * Reads a range from data, a lone number serving as both ends, and refuses a pair whose min
 * exceeds its max.
 */
#include "engine/fx/float_range.h"

namespace engine {

bool Codec<FloatRange>::decode(FloatRange& r, const Value& in, DecodeContext& ctx) {
  if (in.isNumber()) {
    r.min = r.max = static_cast<float>(in.asDouble());
    return true;
  }
  FloatRange out;
  if (!decodeFloats(&out.min, 2, in, ctx)) return ctx.fail("expected a number or [min, max]");
  if (out.min > out.max)
    return ctx.fail("the range's min " + formatPlain(out.min) + " is above its max " + formatPlain(out.max));
  // Assigned only after both checks, so a refused pair leaves r as it was.
  r = out;
  return true;
}

}  // namespace engine
