// The build's synthesized clips: every clip in the catalogue is a valid 16-bit PCM WAV file of a
// sensible length, loud enough to hear, never clipped, free of clicks at its edges, and loops
// meet themselves at the seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "catalogue.h"

namespace {

// BM_BINARY_DIR has to come from the build as a string literal. The tests read the clips already
// written there, so the clips must be generated before this binary runs.
const std::filesystem::path kAudioDir = std::filesystem::path(BM_BINARY_DIR) / "assets" / "audio";

// Reads four bytes, lowest first, as RIFF stores its numbers: 44 AC 00 00 in hex gives 0xAC44, or
// 44100. The cast to unsigned char comes before widening because a byte of 0x80 or more would turn
// negative where char is signed. The offset is not checked here, so the caller must know that at +
// 3 is inside the string.
uint32_t u32(const std::string& b, size_t at) {
  return uint32_t{static_cast<unsigned char>(b[at])} | (uint32_t{static_cast<unsigned char>(b[at + 1])} << 8) |
         (uint32_t{static_cast<unsigned char>(b[at + 2])} << 16) |
         (uint32_t{static_cast<unsigned char>(b[at + 3])} << 24);
}
// The shift and the "or" work on int, hence the cast back to 16 bits. It needs the same care with
// offsets as u32.
uint16_t u16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

struct Wav {
  uint16_t channels = 0;
  std::vector<float> left;  // the first channel, -1..1
  // Divides by a fixed 44100, which is right because readWav expects exactly that rate in the
  // header.
  double seconds() const { return static_cast<double>(left.size()) / 44100; }
};

// Parses the canonical 44-byte header the tool writes and checks every field of it.
void readWav(const std::filesystem::path& file, Wav& out) {
  std::ifstream in(file, std::ios::binary);
  // A failed ASSERT returns from this function alone, and gtest allows one only where the return
  // type is void. That is why the result goes out through a parameter and why the caller has to
  // check for a fatal failure.
  ASSERT_TRUE(in) << file << " is missing";
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The reads at fixed offsets below reach up to byte 43, so a shorter file must stop here.
  ASSERT_GE(b.size(), 44u);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  // The RIFF size leaves out the eight bytes of the tag and of the size itself.
  EXPECT_EQ(u32(b, 4), b.size() - 8);
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(b, 16), 16u);
  EXPECT_EQ(u16(b, 20), 1) << "PCM";
  out.channels = u16(b, 22);
  EXPECT_TRUE(out.channels == 1 || out.channels == 2);
  EXPECT_EQ(u32(b, 24), 44100u);
  EXPECT_EQ(u32(b, 28), 44100u * out.channels * 2);
  EXPECT_EQ(u16(b, 32), out.channels * 2);
  EXPECT_EQ(u16(b, 34), 16);
  EXPECT_EQ(b.substr(36, 4), "data");
  // The data must fill the rest of the file, so a trailing chunk fails too. The frame count below
  // is taken from the file size and rests on this.
  ASSERT_EQ(u32(b, 40), b.size() - 44);
  const size_t frames = (b.size() - 44) / (2u * out.channels);
  // Steps one whole frame at a time and reads its first sample: 2 bytes on for mono, 4 for stereo.
  // Going through int16_t brings the sign back, and dividing by 32768 maps -32768 to -1 and 32767
  // to just under 1.
  for (size_t i = 0; i < frames; ++i)
    out.left.push_back(static_cast<int16_t>(u16(b, 44 + i * 2 * out.channels)) / 32768.0f);
}

float peakOf(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

// The biggest jump between neighbouring samples, used as the yardstick for a loop's seam. With
// fewer than two samples it is 0.
float largestStep(const std::vector<float>& s) {
  float step = 0;
  for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
  return step;
}

TEST(SfxCatalogue, NamesAreUniqueLowerSnakeCase) {
  std::set<std::string_view> seen;
  // Words are joined by single underscores, with none at either end: "ui_click" passes,
  // "ui__click" and "Ui_click" do not.
  const std::regex snake("[a-z][a-z0-9]*(_[a-z0-9]+)*");
  for (const auto& clip : sfx::catalogue()) {
    EXPECT_TRUE(std::regex_match(std::string(clip.name), snake)) << clip.name;
    EXPECT_TRUE(seen.insert(clip.name).second) << clip.name << " twice";
  }
  // A lower bound on the catalogue: further clips are welcome, but removing or renaming one of
  // these fails.
  for (const char* needed : {"ui_click", "menu_tap", "troop_place", "sword_hit", "arrow_shot", "arrow_hit",
                             "unit_death", "skeleton_summon", "bomb_explosion", "castle_crash", "gold_coin",
                             "warning_buzz", "victory_fanfare", "defeat_tune", "music_menu", "music_battle"})
    EXPECT_TRUE(seen.count(needed)) << needed;
}

// Comparing whole vectors checks order and count as well as names, so the list must follow the
// catalogue's order and hold no blank lines.
TEST(SfxAssets, TheBuildListsEveryClipItWrote) {
  std::ifstream list(kAudioDir / "clips.txt");
  std::vector<std::string> names;
  for (std::string line; std::getline(list, line);) names.push_back(line);
  std::vector<std::string> expected;
  for (const auto& clip : sfx::catalogue()) expected.emplace_back(clip.name);
  EXPECT_EQ(names, expected);
}

class SfxAssetTest : public ::testing::TestWithParam<sfx::ClipRecipe> {};

TEST_P(SfxAssetTest, IsAValidCleanClip) {
  const sfx::ClipRecipe& clip = GetParam();
  Wav wav;
  // Without this wrapper a fatal failure in readWav would only end readWav, and the test would go
  // on to measure an empty clip.
  ASSERT_NO_FATAL_FAILURE(readWav(kAudioDir / (std::string(clip.name) + ".wav"), wav));
  // The name's prefix decides the rules: music is stereo and 30 to 60 seconds long, other clips
  // are mono and at most 5.
  const bool music = clip.name.starts_with("music_");
  EXPECT_EQ(wav.channels, music ? 2 : 1);
  if (music) {
    EXPECT_GE(wav.seconds(), 30.0);
    EXPECT_LE(wav.seconds(), 60.0);
  } else {
    EXPECT_GE(wav.seconds(), 0.03);
    EXPECT_LE(wav.seconds(), 5.0);
  }
  const float peak = peakOf(wav.left);
  EXPECT_GT(peak, 0.2f) << "loud enough to hear";
  EXPECT_LT(peak, 0.95f) << "headroom: never clipped";
  if (clip.loops) {
    // The seam is no harsher than the sound itself.
    EXPECT_LE(std::fabs(wav.left.back() - wav.left.front()), largestStep(wav.left));
  } else {
    // 0.01 of full scale is about 327 in 16-bit steps.
    EXPECT_LT(std::fabs(wav.left.front()), 0.01f) << "starts without a click";
    EXPECT_LT(std::fabs(wav.left.back()), 0.01f) << "ends without a click";
  }
}

// Clip names double as test names, which gtest wants unique and made of letters, digits and
// underscores. The naming test above holds the catalogue to that.
INSTANTIATE_TEST_SUITE_P(Clips, SfxAssetTest, ::testing::ValuesIn(sfx::catalogue()),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
