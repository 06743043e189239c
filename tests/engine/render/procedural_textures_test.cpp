/*
 * Checks the pictures generated from names by reading their pixels. Ground textures must be
 * repeatable, opaque and seamless, and their average colours must suit their names. The particle
 * spot is tested apart because it has to be transparent at its rim.
 */
#include "procedural_textures.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/image.h"

namespace engine {
namespace {

constexpr std::string_view kTiling[] = {"white", "checker", "noise", "grass", "sand", "snow", "stone", "water", "wood"};

// Sums the red, green and blue distances and ignores alpha: (10, 20, 30) against (12, 20, 25)
// gives 2 + 0 + 5 = 7.
int difference(const Image& image, int x0, int y0, int x1, int y1) {
  int d = 0;
  for (int c = 0; c < 3; ++c) d += std::abs(image.pixel(x0, y0)[c] - image.pixel(x1, y1)[c]);
  return d;
}

TEST(ProceduralTextures, EachNameGivesOneOpaquePictureThatTiles) {
  for (std::string_view name : kTiling) {
    Image a, b;
    ASSERT_TRUE(generateTexture(name, a)) << name;
    ASSERT_TRUE(generateTexture(name, b));
    EXPECT_EQ(a.rgba, b.rgba) << name << " is the same every time";
    EXPECT_FALSE(a.hasTransparency()) << name;
    // Across the wrap the colours change no more than between neighbours inside the picture.
    long across = 0, inside = 0;
    // One counter serves as both row and column, which relies on the pictures being square.
    for (int i = 0; i < a.height; ++i) {
      // Compares the last column with the first and the last row with the first, which touch when
      // the picture repeats. The next line takes the two middle columns and rows as the measure of
      // normal change.
      across += difference(a, a.width - 1, i, 0, i) + difference(a, i, a.height - 1, i, 0);
      inside += difference(a, a.width / 2 - 1, i, a.width / 2, i) + difference(a, i, a.height / 2 - 1, i, a.height / 2);
    }
    // The fixed allowance of 6 per row keeps a nearly plain picture, whose inner difference is
    // close to zero, from failing over tiny steps.
    EXPECT_LE(across, inside * 2 + a.height * 6) << name << " shows a seam";
  }
}

TEST(ProceduralTextures, GroundTexturesLookLikeWhatTheyAreNamed) {
  auto average = [](std::string_view name) {
    Image image;
    // An ASSERT cannot be used here, since it returns without a value and this lambda returns one.
    EXPECT_TRUE(generateTexture(name, image));
    long sum[3] = {0, 0, 0};
    for (size_t i = 0; i < image.rgba.size(); i += 4)
      for (int c = 0; c < 3; ++c) sum[c] += image.rgba[i + c];
    // Four bytes make one pixel. The averages below are whole numbers, rounded down.
    const long n = static_cast<long>(image.rgba.size() / 4);
    return std::array<long, 3>{sum[0] / n, sum[1] / n, sum[2] / n};
  };
  const auto grass = average("grass"), water = average("water"), snow = average("snow"), sand = average("sand");
  EXPECT_GT(grass[1], grass[0]);
  EXPECT_GT(grass[1], grass[2]);
  EXPECT_GT(water[2], water[0]);
  EXPECT_GT(snow[0] + snow[1] + snow[2], sand[0] + sand[1] + sand[2]);
  EXPECT_GT(sand[0], sand[2]);
}

TEST(ProceduralTextures, TheParticleSpotFadesToNothingAtItsRim) {
  Image spot;
  ASSERT_TRUE(generateTexture("particle", spot));
  EXPECT_TRUE(spot.hasTransparency());
  EXPECT_GT(spot.pixel(spot.width / 2, spot.height / 2)[3], 240);
  EXPECT_EQ(spot.pixel(0, 0)[3], 0);
}

TEST(ProceduralTextures, UnknownNamesMakeNothing) {
  Image image;
  EXPECT_FALSE(generateTexture("lava", image));
  EXPECT_TRUE(image.empty());
}

}  // namespace
}  // namespace engine
