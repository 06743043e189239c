#pragma once
// Seedable random numbers with both conventions the game relies on.
#include <cstdint>

namespace engine {

class RandomGenerator {
 public:
  explicit RandomGenerator(uint64_t seed = 1) { seed_(seed); }
  void reseed(uint64_t seed) { seed_(seed); }
  uint32_t next();
  // Uniform in [min, max], both ends included.
  float range(float min, float max);
  // Uniform in [min, max): the upper end is excluded; an empty range gives min.
  int range(int min, int max);
  // Uniform in [0, 1].
  float value() { return range(0.0f, 1.0f); }

 private:
  void seed_(uint64_t seed);
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

// The running engine's generator.
struct Random {
  static float range(float min, float max);
  static int range(int min, int max);
  static float value();
  static void seed(uint64_t seed);
};

}  // namespace engine
