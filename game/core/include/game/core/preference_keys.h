#pragma once
// The catalogue of preference keys: every key the game reads or writes, spelled
// exactly as stored, with its type. Components name keys only through this header.
#include <span>
#include <string>
#include <string_view>

namespace game::keys {

enum class KeyType { Int, Float, String };

// Progress and game keys with a fixed name.
inline constexpr std::string_view currentLevel = "CurrentLevel";              // string: "1".."26"
inline constexpr std::string_view currentLevelToLoad = "CurrentLevelToLoad";  // string, never read
inline constexpr std::string_view gems = "gems";                              // int: gem balance
inline constexpr std::string_view camera = "camera";                          // int: 1 = joystick axes as they are
inline constexpr std::string_view username = "Username";                      // string: online nickname
inline constexpr std::string_view soundEnabled = "soundEnabled";              // int, never read

// Settings keys (the settings menu owns their ranges and defaults).
inline constexpr std::string_view volume = "volume";                              // float
inline constexpr std::string_view ambientLight = "ambientLight";                  // float
inline constexpr std::string_view camMoveSpeed = "camMoveSpeed";                  // float
inline constexpr std::string_view camZoomSpeed = "camZoomSpeed";                  // float
inline constexpr std::string_view camMouseSensitivity = "camMouseSensitivity";    // float
inline constexpr std::string_view camClampAngle = "camClampAngle";                // float
inline constexpr std::string_view qualityLevel = "QualityLevel";                  // int
inline constexpr std::string_view antiAliasing = "AntiAliasing";                  // int
inline constexpr std::string_view vsync = "Vsync";                                // int
inline constexpr std::string_view textureQuality = "textureQuality";              // int
inline constexpr std::string_view anisotropicFiltering = "anisotropicFiltering";  // int
inline constexpr std::string_view blendWeights = "blendWeights";                  // int
inline constexpr std::string_view shadowCascades = "shadowCascades";              // int
inline constexpr std::string_view shadowProjection = "shadowProjection";          // int
inline constexpr std::string_view shadowDistance = "shadowDistance";              // int

// Key families: a fixed prefix and decimal numbers without leading zeros or sign.
inline constexpr int firstLevel = 1;
inline constexpr int lastLevel = 26;
inline constexpr int firstWorld = 1;  // worldScene worlds [1, 4]
inline constexpr int lastWorld = 4;
inline constexpr int firstWorldLevel = 2;  // worldScene levels [2, 20]
inline constexpr int lastWorldLevel = 20;

// "SavedLevel" + n, e.g. "SavedLevel7" (int: exactly 1 = level n won). [Limit: n >= 0]
[[nodiscard]] std::string savedLevel(int n);
// "unit" + troop index, e.g. "unit3" (int: troop type unlocked). [Limit: n >= 0]
[[nodiscard]] std::string unit(int n);
// "scene" + world + ":" + level, e.g. "scene1:2" (int: exactly 1 = lock hidden). [Limit: >= 0]
[[nodiscard]] std::string worldScene(int world, int level);

struct KeyInfo {
  std::string_view name;
  KeyType type;
};
// Every fixed-name key above with its type, progress and game keys first, then the settings.
[[nodiscard]] std::span<const KeyInfo> fixedKeys();

// The level number that the battle scene reads from "CurrentLevel": the text as a decimal
// integer when it is one or more ASCII digits and nothing else, with leading zeros allowed
// ("05" -> 5), else 0. So "", "5x", "-3", "+3", " 7", "7 " and values beyond INT32_MAX give 0.
[[nodiscard]] int parseLevelNumber(std::string_view text);

// The text that the level map writes into "CurrentLevel" for level n: decimal, no leading zeros.
[[nodiscard]] std::string levelText(int n);

// The level whose "SavedLevel" key a victory records (chosen by comparing text): n when
// `currentLevel` is exactly levelText(n) for n in [1, 26], else 0 ("05" and "" record nothing).
[[nodiscard]] int recordedLevel(std::string_view currentLevel);

}  // namespace game::keys
