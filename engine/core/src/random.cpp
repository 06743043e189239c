#include "engine/core/random.h"

namespace engine {

// PCG32: small, fast and the same sequence on every platform for a given seed.
void RandomGenerator::seed_(uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  next();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  next();
}

uint32_t RandomGenerator::next() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

float RandomGenerator::range(float min, float max) {
  // 24 random bits over 2^24 - 1 reaches both ends exactly.
  const float u = static_cast<float>(next() >> 8) / static_cast<float>((1u << 24) - 1);
  return min + (max - min) * u;
}

int RandomGenerator::range(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Rejection keeps the draw uniform for spans that do not divide 2^32.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t r;
  do {
    r = next();
  } while (r >= limit);
  return static_cast<int>(min + static_cast<int64_t>(r % span));
}

}  // namespace engine
