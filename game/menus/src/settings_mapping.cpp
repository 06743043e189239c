/*
 * Translates between stored or drop-down numbers and engine values. Bone and sample counts come
 * from small tables, read by entry and searched backwards by indexOf; the two enumerations are
 * cast after a range check.
 */
#include "settings_mapping.h"

#include <array>
#include <cmath>
#include <limits>

namespace game::settings_mapping {
namespace {

// The position here is what the store holds, so a new order would change the meaning of values
// already stored.
constexpr std::array<int, 3> kBones{1, 2, 4};
constexpr std::array<int, 4> kSamples{0, 2, 4, 8};

// entry(kBones, 2) gives 4; -1 and 3 give nothing.
template <size_t N>
std::optional<int> entry(const std::array<int, N>& table, int index) {
  if (index < 0 || index >= static_cast<int>(N)) return std::nullopt;
  return table[static_cast<size_t>(index)];
}

template <size_t N>
std::optional<int> indexOf(const std::array<int, N>& table, int value) {
  for (size_t i = 0; i < N; ++i)
    if (table[i] == value) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace

std::optional<int> bonesFor(int stored) { return entry(kBones, stored); }
std::optional<int> blendWeightsIndexFor(int bones) { return indexOf(kBones, bones); }

std::optional<engine::AnisotropicFiltering> anisotropicFilteringFor(int stored) {
  // The cast relies on the enumerators being numbered in the order of the stored values.
  if (stored < 0 || stored > 2) return std::nullopt;
  return static_cast<engine::AnisotropicFiltering>(stored);
}
int anisotropicFilteringIndexFor(engine::AnisotropicFiltering mode) { return static_cast<int>(mode); }

std::optional<engine::ShadowProjection> shadowProjectionFor(int stored) {
  if (stored < 0 || stored > 1) return std::nullopt;
  return static_cast<engine::ShadowProjection>(stored);
}
int shadowProjectionIndexFor(engine::ShadowProjection projection) { return static_cast<int>(projection); }

std::optional<int> antiAliasingSamplesFor(int option) { return entry(kSamples, option); }
std::optional<int> antiAliasingOptionFor(int samples) { return indexOf(kSamples, samples); }

int wholeNumber(float value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  // A double holds both int limits exactly, where a float would round the upper one up. -3.7 is
  // cut to -3.
  const double cut = std::trunc(static_cast<double>(value));
  if (cut <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (cut >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(cut);
}

}  // namespace game::settings_mapping
