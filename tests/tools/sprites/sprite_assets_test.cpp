// The icons the build draws: every one the game names is there, 96x96, a shape on a clear ground.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace {

const std::filesystem::path kSpriteDir = std::filesystem::path(BM_BINARY_DIR) / "assets" / "sprites";

const std::vector<std::string> kIcons{
    "troop_swordsman", "troop_archer",     "troop_spearman", "troop_axeman",       "troop_lancer",
    "troop_wizard",    "troop_crossbowman", "troop_giant",   "troop_berserker",    "troop_paladin",
    "troop_halberdier", "troop_catapult",  "troop_battering_ram", "gem",           "bomb",
    "lock",            "check",            "next_star",      "play",               "door",
    "globe",           "swords",           "castle"};

// A gtest ASSERT cannot be used in a function that returns a value, so a failed load is only
// recorded and the image is returned anyway. Callers must check its size before reading pixels.
engine::Image load(const std::string& name) {
  engine::Image image;
  std::string error;
  EXPECT_TRUE(engine::loadImageFile((kSpriteDir / (name + ".png")).string(), image, error)) << name << ": " << error;
  return image;
}

TEST(SpriteAssets, EveryIconIsASquareShapeOnAClearGround) {
  for (const std::string& name : kIcons) {
    SCOPED_TRACE(name);
    const engine::Image image = load(name);
    // These must stay fatal, because the reads below go up to index 95. A wrong size ends the
    // whole test, so the icons after it go unchecked.
    ASSERT_EQ(image.width, 96);
    ASSERT_EQ(image.height, 96);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{95, 0}, std::pair{0, 95}, std::pair{95, 95}})
      EXPECT_EQ(image.pixel(x, y)[3], 0) << "corner " << x << "," << y;
    // Counts nearly solid pixels in the central 32x32 square. The bound is 1024 / 8 = 128, so at
    // least 129 are needed.
    int opaque = 0;
    for (int y = 32; y < 64; ++y)
      for (int x = 32; x < 64; ++x) opaque += image.pixel(x, y)[3] > 200;
    EXPECT_GT(opaque, 32 * 32 / 8) << "the middle holds too little of the picture";
  }
}

TEST(SpriteAssets, EveryTroopButtonNamesADrawnIcon) {
  std::ifstream scene(std::filesystem::path(BM_SOURCE_DIR) / "assets" / "scenes" / "scene1.json");
  const std::string text((std::istreambuf_iterator<char>(scene)), std::istreambuf_iterator<char>());
  int troops = 0;
  const std::string key = "\"buttonImage\": \"";
  // This is a plain text search, not a JSON parse, so the key must be followed by exactly a colon
  // and one space. An unreadable scene gives empty text, no matches, and a failure at the count
  // below.
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    const size_t begin = at + key.size();
    const std::string sprite = text.substr(begin, text.find('"', begin) - begin);
    EXPECT_TRUE(std::filesystem::exists(kSpriteDir / (sprite + ".png"))) << sprite;
    ++troops;
  }
  // Counts occurrences, not distinct names, so two buttons sharing an icon count twice.
  EXPECT_EQ(troops, 13);
}

TEST(SpriteAssets, TheListNamesEveryIcon) {
  std::ifstream list(kSpriteDir / "sprites.txt");
  std::vector<std::string> names;
  for (std::string line; std::getline(list, line);) names.push_back(line);
  EXPECT_EQ(names, kIcons);
}

}  // namespace
