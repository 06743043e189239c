/*
 * Builds the numbered preference keys, lists the fixed keys with their value types, and turns
 * level text back into numbers. The builders reject negative numbers by assertion alone, so with
 * NDEBUG defined the sign ends up in the key. Both readers answer 0 for text they do not accept.
 */
#include "game/core/preference_keys.h"

#include <array>
#include <cassert>
#include <charconv>

namespace game::keys {

std::string savedLevel(int n) {
  assert(n >= 0 && "keys::savedLevel: key numbers have no sign");
  return "SavedLevel" + std::to_string(n);
}

std::string unit(int n) {
  assert(n >= 0 && "keys::unit: troop indices have no sign");
  return "unit" + std::to_string(n);
}

std::string worldScene(int world, int level) {
  assert(world >= 0 && level >= 0 && "keys::worldScene: key numbers have no sign");
  return "scene" + std::to_string(world) + ":" + std::to_string(level);
}

std::span<const KeyInfo> fixedKeys() {
  // Static storage keeps the array alive after the call; the returned span only points into it.
  static constexpr std::array<KeyInfo, 21> kKeys = {{
      {currentLevel, KeyType::String}, {currentLevelToLoad, KeyType::String}, {gems, KeyType::Int},
      {camera, KeyType::Int},          {username, KeyType::String},           {soundEnabled, KeyType::Int},
      {volume, KeyType::Float},        {ambientLight, KeyType::Float},        {camMoveSpeed, KeyType::Float},
      {camZoomSpeed, KeyType::Float},  {camMouseSensitivity, KeyType::Float}, {camClampAngle, KeyType::Float},
      {qualityLevel, KeyType::Int},    {antiAliasing, KeyType::Int},          {vsync, KeyType::Int},
      {textureQuality, KeyType::Int},  {anisotropicFiltering, KeyType::Int},  {blendWeights, KeyType::Int},
      {shadowCascades, KeyType::Int},  {shadowProjection, KeyType::Int},      {shadowDistance, KeyType::Int},
  }};
  return kKeys;
}

int parseLevelNumber(std::string_view text) {
  // from_chars alone would take a leading '-'; demand a digit first, and the whole text.
  if (text.empty() || text.front() < '0' || text.front() > '9') return 0;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // Overflow shows up in the error, trailing characters in the end pointer: "99999999999" fails
  // the first test, "7a" the second, and both give 0.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::string levelText(int n) { return std::to_string(n); }

// Matches only the exact spelling levelText produces, so "07" gives 0 here although
// parseLevelNumber reads it as 7.
int recordedLevel(std::string_view currentLevel) {
  for (int n = firstLevel; n <= lastLevel; ++n) {
    if (currentLevel == levelText(n)) return n;
  }
  return 0;
}

}  // namespace game::keys
