/*
 * Holds the fixed facts about the 26 levels and translates between level numbers and button names.
 * Levels count from 1 while the table counts from 0, so each lookup checks the range and then
 * subtracts 1. Numbers from outside, such as a stored preference, may be out of range: title() and
 * flag() answer those with an empty result, whereas buttonName() asserts.
 */
#include "game/menus/level_table.h"

#include <array>
#include <cassert>

namespace game::levels {
namespace {

struct Level {
  std::string_view title;
  Flag flag;
};

// Level 26 has no title of its own: the battle keeps the title its scene was built with.
constexpr std::array<Level, count> kLevels = {{
    {"SWEDEN", Flag::sweden},       {"BELGIUM", Flag::belgium},        {"HOLLAND", Flag::holland},
    {"ITALY", Flag::italy},         {"GERMANY", Flag::germany},        {"FRANCE", Flag::france},
    {"UK", Flag::uk},               {"SPAIN", Flag::spain},            {"RUSSIA", Flag::russia},
    {"USA", Flag::usa},             {"NICE", Flag::france},            {"MANCHESTER", Flag::uk},
    {"ROME", Flag::italy},          {"ST. PETERSBURG", Flag::russia},  {"LOS ANGELES", Flag::usa},
    {"SACRAMENTO", Flag::usa},      {"PARIS", Flag::france},           {"LONDON", Flag::uk},
    {"BARCELONA", Flag::spain},     {"MADRID", Flag::spain},           {"TEXAS", Flag::usa},
    {"CALIFORNIA", Flag::usa},      {"NEW YORK", Flag::usa},           {"MOSCOW", Flag::russia},
    {"WASHINGTON DC", Flag::usa},   {"", Flag::usa},
}};

constexpr std::string_view kButtonPrefix = "MenuButton_";

bool inRange(int level) { return level >= 1 && level <= count; }

}  // namespace

std::string buttonName(int level) {
  assert(inRange(level) && "levels::buttonName: levels are 1..26");
  // Pads to two digits: 7 gives "MenuButton_07" and 12 gives "MenuButton_12".
  return std::string(kButtonPrefix) + (level < 10 ? "0" : "") + std::to_string(level);
}

// Compares with each generated name, so the two functions cannot drift apart. The match is exact:
// "MenuButton_7" gives no level. The main menu's buttons use the same names with other meanings.
std::optional<int> levelOfButton(std::string_view objectName) {
  for (int level = 1; level <= count; ++level)
    if (objectName == buttonName(level)) return level;
  return std::nullopt;
}

// The view points at a string literal, so it stays valid after the call.
std::string_view title(int level) { return inRange(level) ? kLevels[level - 1].title : std::string_view(); }

std::optional<Flag> flag(int level) {
  if (!inRange(level)) return std::nullopt;
  return kLevels[level - 1].flag;
}

}  // namespace game::levels
