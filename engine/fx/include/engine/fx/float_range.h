#pragma once
// A value drawn at random between two ends for each particle. In data: a number (both ends) or
// [min, max].
#include "engine/core/codec.h"

namespace engine {

struct FloatRange {
  float min = 0;
  float max = 0;
};

template <>
struct Codec<FloatRange> {
  static Value encode(const FloatRange& r) { return r.min == r.max ? Value(r.min) : Value::array({r.min, r.max}); }
  static bool decode(FloatRange& r, const Value& in, DecodeContext& ctx);
  static void remap(FloatRange&, const CopyContext&) {}
};

}  // namespace engine
