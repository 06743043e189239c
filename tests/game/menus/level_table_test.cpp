/*
 * Checks the campaign's level table against a second copy written out by hand, and the button
 * names that lead to its levels. Names are turned into levels and back, so a tap on a button and
 * the level it starts cannot drift apart. Titles and flags are compared row by row, in campaign
 * order. Numbers outside 1 to 26 must give an empty title and no flag, which lets callers pass on
 * a level of 0 without a check of their own.
 */
#include "game/menus/level_table.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using game::levels::Flag;

TEST(LevelTable, ButtonNamesCarryTwoDigitsAndReadBack) {
  EXPECT_EQ(game::levels::buttonName(7), "MenuButton_07");
  EXPECT_EQ(game::levels::buttonName(26), "MenuButton_26");
  for (int level = 1; level <= game::levels::count; ++level)
    EXPECT_EQ(game::levels::levelOfButton(game::levels::buttonName(level)), level);
}

// These are near misses: one digit, numbers just outside the range, lower case and a trailing
// space. The match must be exact, and a failed match gives an empty result rather than level 0.
TEST(LevelTable, OtherNamesPickNoLevel) {
  for (const char* name : {"MenuButton_7", "MenuButton_00", "MenuButton_27", "menubutton_07", "MenuButton_07 ",
                           "multiplayer", "", "Lock 07"})
    EXPECT_FALSE(game::levels::levelOfButton(name)) << name;
}

struct Row {
  const char* title;  // empty: the battle keeps its scene's title
  Flag flag;
};

// Every level of the campaign, in order.
constexpr std::array<Row, 26> kCampaign = {{
    {"SWEDEN", Flag::sweden},      {"BELGIUM", Flag::belgium},    {"HOLLAND", Flag::holland},
    {"ITALY", Flag::italy},        {"GERMANY", Flag::germany},    {"FRANCE", Flag::france},
    {"UK", Flag::uk},              {"SPAIN", Flag::spain},        {"RUSSIA", Flag::russia},
    {"USA", Flag::usa},            {"NICE", Flag::france},        {"MANCHESTER", Flag::uk},
    {"ROME", Flag::italy},         {"ST. PETERSBURG", Flag::russia}, {"LOS ANGELES", Flag::usa},
    {"SACRAMENTO", Flag::usa},     {"PARIS", Flag::france},       {"LONDON", Flag::uk},
    {"BARCELONA", Flag::spain},    {"MADRID", Flag::spain},       {"TEXAS", Flag::usa},
    {"CALIFORNIA", Flag::usa},     {"NEW YORK", Flag::usa},       {"MOSCOW", Flag::russia},
    {"WASHINGTON DC", Flag::usa},  {"", Flag::usa},
}};

TEST(LevelTable, EveryLevelHasItsTitleAndFlag) {
  // The size must match before the loop starts, because the loop indexes the array by level.
  ASSERT_EQ(game::levels::count, static_cast<int>(kCampaign.size()));
  for (int level = 1; level <= game::levels::count; ++level) {
    // Levels count from 1 and the array from 0, so level 7 is read from index 6, the UK row.
    const Row& row = kCampaign[static_cast<size_t>(level - 1)];
    EXPECT_EQ(game::levels::title(level), row.title) << "level " << level;
    EXPECT_EQ(game::levels::flag(level), row.flag) << "level " << level;
  }
}

// 0 and 27 are the nearest numbers on either side of the campaign; -1 and 1000 show that values
// further out do not index the table either.
TEST(LevelTable, OutsideTheCampaignThereIsNoTitleOrFlag) {
  for (int level : {-1, 0, 27, 1000}) {
    EXPECT_TRUE(game::levels::title(level).empty()) << level;
    EXPECT_FALSE(game::levels::flag(level)) << level;
  }
}

}  // namespace
