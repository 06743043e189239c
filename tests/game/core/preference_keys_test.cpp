// The preference key catalogue: exact spellings, types, families and the level number.
#include "game/core/preference_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"

namespace {

namespace keys = game::keys;
using keys::KeyType;

// The right-hand sides are written out as literals on purpose. A value saved under one spelling is
// not found under another, so renaming a key, or only changing the case of a letter, has to fail
// here.
TEST(PreferenceKeys, FixedKeysAreSpelledAsTheSpecificationWritesThem) {
  EXPECT_EQ(keys::currentLevel, "CurrentLevel");
  EXPECT_EQ(keys::currentLevelToLoad, "CurrentLevelToLoad");
  EXPECT_EQ(keys::gems, "gems");
  EXPECT_EQ(keys::camera, "camera");
  EXPECT_EQ(keys::username, "Username");
  EXPECT_EQ(keys::soundEnabled, "soundEnabled");
  EXPECT_EQ(keys::volume, "volume");
  EXPECT_EQ(keys::ambientLight, "ambientLight");
  EXPECT_EQ(keys::camMoveSpeed, "camMoveSpeed");
  EXPECT_EQ(keys::camZoomSpeed, "camZoomSpeed");
  EXPECT_EQ(keys::camMouseSensitivity, "camMouseSensitivity");
  EXPECT_EQ(keys::camClampAngle, "camClampAngle");
  EXPECT_EQ(keys::qualityLevel, "QualityLevel");
  EXPECT_EQ(keys::antiAliasing, "AntiAliasing");
  EXPECT_EQ(keys::vsync, "Vsync");
  EXPECT_EQ(keys::textureQuality, "textureQuality");
  EXPECT_EQ(keys::anisotropicFiltering, "anisotropicFiltering");
  EXPECT_EQ(keys::blendWeights, "blendWeights");
  EXPECT_EQ(keys::shadowCascades, "shadowCascades");
  EXPECT_EQ(keys::shadowProjection, "shadowProjection");
  EXPECT_EQ(keys::shadowDistance, "shadowDistance");
}

// Rows are compared by position, so the table's order is part of what is checked: a new key must
// be added at the same place in both lists, with its stored type.
TEST(PreferenceKeys, TheFixedKeyTableListsEveryFixedKeyWithItsType) {
  const std::vector<std::pair<std::string, KeyType>> expected = {
      {"CurrentLevel", KeyType::String}, {"CurrentLevelToLoad", KeyType::String}, {"gems", KeyType::Int},
      {"camera", KeyType::Int},          {"Username", KeyType::String},           {"soundEnabled", KeyType::Int},
      {"volume", KeyType::Float},        {"ambientLight", KeyType::Float},        {"camMoveSpeed", KeyType::Float},
      {"camZoomSpeed", KeyType::Float},  {"camMouseSensitivity", KeyType::Float}, {"camClampAngle", KeyType::Float},
      {"QualityLevel", KeyType::Int},    {"AntiAliasing", KeyType::Int},          {"Vsync", KeyType::Int},
      {"textureQuality", KeyType::Int},  {"anisotropicFiltering", KeyType::Int},  {"blendWeights", KeyType::Int},
      {"shadowCascades", KeyType::Int},  {"shadowProjection", KeyType::Int},      {"shadowDistance", KeyType::Int},
  };
  const auto table = keys::fixedKeys();
  // The size check is an ASSERT because the loop below indexes expected by the table's length;
  // with unequal sizes it could read past the end.
  ASSERT_EQ(table.size(), expected.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].name, expected[i].first) << i;
    EXPECT_EQ(table[i].type, expected[i].second) << expected[i].first;
  }
}

// Numbers are appended without padding, and unit numbers start at 0. The colon in a world key
// keeps the two numbers apart: without it, world 1 level 12 and world 11 level 2 would both end in
// "112".
TEST(PreferenceKeys, FamiliesAppendDecimalNumbers) {
  EXPECT_EQ(keys::savedLevel(1), "SavedLevel1");
  EXPECT_EQ(keys::savedLevel(7), "SavedLevel7");
  EXPECT_EQ(keys::savedLevel(26), "SavedLevel26");
  EXPECT_EQ(keys::unit(0), "unit0");
  EXPECT_EQ(keys::unit(3), "unit3");
  EXPECT_EQ(keys::unit(12), "unit12");
  EXPECT_EQ(keys::worldScene(1, 2), "scene1:2");
  EXPECT_EQ(keys::worldScene(4, 20), "scene4:20");
  EXPECT_EQ(keys::worldScene(2, 10), "scene2:10");
}

// The set drops repeated keys while count goes up on each add, so the two totals agree only if no
// two keys share a spelling, whichever family they come from.
TEST(PreferenceKeys, EveryKeyOfTheCatalogueIsDistinct) {
  std::set<std::string> all;
  std::size_t count = 0;
  const auto add = [&](std::string_view key) {
    all.insert(std::string(key));
    ++count;
  };
  for (const auto& k : keys::fixedKeys()) add(k.name);
  for (int n = keys::firstLevel; n <= keys::lastLevel; ++n) add(keys::savedLevel(n));
  for (int n = 0; n < 20; ++n) add(keys::unit(n));
  for (int w = keys::firstWorld; w <= keys::lastWorld; ++w) {
    for (int l = keys::firstWorldLevel; l <= keys::lastWorldLevel; ++l) add(keys::worldScene(w, l));
  }
  EXPECT_EQ(all.size(), count);
  // The sum is 143. It also pins the ranges used by the loops above, so widening the levels or
  // worlds without changing these numbers fails here.
  EXPECT_EQ(count, 21u + 26u + 20u + 76u);  // 4 worlds x 19 levels = 76 world keys
}

struct ParseCase {
  const char* text;
  int level;
};

// A text counts only if it is made of ASCII digits and fits in an int; otherwise the result is 0,
// the same as for "0" itself. Signs, blanks, fractions and hex are refused. The limit applies to
// the value, not the length: 2147483648 is one too many and gives 0, while the long run of zeros
// ending in 12 still gives 12. Numbers past the campaign, such as 27, are returned unchanged.
TEST(PreferenceKeys, LevelNumberParsing) {
  const ParseCase cases[] = {
      {"1", 1},
      {"7", 7},
      {"26", 26},
      {"05", 5},  // leading zeros parse
      {"0", 0},
      {"000", 0},
      {"27", 27},
      {"100", 100},
      {"", 0},  // absent key reads as ""
      {"5x", 0},
      {"x5", 0},
      {"-3", 0},
      {"+3", 0},
      {" 7", 0},
      {"7 ", 0},
      {"\t7", 0},
      {"1.0", 0},
      {"1e1", 0},
      {"0x1A", 0},
      {"١", 0},  // Arabic-Indic digit one
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"99999999999999999999", 0},
      {"00000000000000000000012", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(keys::parseLevelNumber(c.text), c.level) << '"' << c.text << '"';
  // The explicit length of 2 makes the zero byte part of the text. Passed as a plain C string it
  // would end at that byte and be read as "7".
  EXPECT_EQ(keys::parseLevelNumber(std::string_view("7\0", 2)), 0);
}

TEST(PreferenceKeys, LevelTextHasNoLeadingZeros) {
  EXPECT_EQ(keys::levelText(1), "1");
  EXPECT_EQ(keys::levelText(10), "10");
  EXPECT_EQ(keys::levelText(26), "26");
  // Writing a level and parsing it back must return the same number, since the level is stored as
  // text and read as a number.
  for (int n = keys::firstLevel; n <= keys::lastLevel; ++n) EXPECT_EQ(keys::parseLevelNumber(keys::levelText(n)), n);
}

// recordedLevel is stricter than parseLevelNumber: it accepts just the texts that levelText
// produces for 1 to 26 and answers 0 for the others tried here. "27" parses to 27, yet it records
// nothing.
TEST(PreferenceKeys, OnlyTheExactTextsOneToTwentySixRecordProgress) {
  for (int n = keys::firstLevel; n <= keys::lastLevel; ++n) EXPECT_EQ(keys::recordedLevel(keys::levelText(n)), n);
  for (const char* text : {"", "0", "05", "27", " 1", "1 ", "+1", "-1", "1x", "scene1"}) {
    EXPECT_EQ(keys::recordedLevel(text), 0) << '"' << text << '"';
  }
  // "05" configures level 5 in battle but records nothing.
  EXPECT_EQ(keys::parseLevelNumber("05"), 5);
  EXPECT_EQ(keys::recordedLevel("05"), 0);
}

TEST(PreferenceKeys, AfterEraseEveryCatalogueKeyReadsAbsent) {
  auto store = engine::PreferenceStore::inMemory();
  for (const auto& k : keys::fixedKeys()) {
    // Each key is written with the setter of its own declared type, so the erase is tried on ints,
    // floats and strings alike.
    switch (k.type) {
      case KeyType::Int:
        store->setInt(k.name, 1);
        break;
      case KeyType::Float:
        store->setFloat(k.name, 1.0f);
        break;
      case KeyType::String:
        store->setString(k.name, "1");
        break;
    }
  }
  for (int n = keys::firstLevel; n <= keys::lastLevel; ++n) store->setInt(keys::savedLevel(n), 1);
  store->setInt(keys::unit(2), 2);
  store->setInt(keys::worldScene(1, 2), 0);
  // That makes 49 entries: 21 fixed keys, 26 saved levels, one unit and one world scene. A lower
  // number would mean two writes had landed on the same key.
  EXPECT_EQ(store->entries().size(), 21u + 26u + 2u);
  // This key holds 0, which is also what getInt returns for an absent key, so only hasKey can tell
  // the two apart.
  EXPECT_TRUE(store->hasKey(keys::worldScene(1, 2)));

  store->deleteAll();
  for (const auto& k : keys::fixedKeys()) EXPECT_FALSE(store->hasKey(k.name)) << k.name;
  EXPECT_EQ(store->getString(keys::currentLevel), "");
  // An erased level key reads as "", which parses to 0, so a cleared store leads to no level
  // rather than to an error.
  EXPECT_EQ(keys::parseLevelNumber(store->getString(keys::currentLevel)), 0);
  EXPECT_EQ(store->getInt(keys::savedLevel(1)), 0);
  EXPECT_FALSE(store->hasKey(keys::worldScene(1, 2)));
}

}  // namespace
