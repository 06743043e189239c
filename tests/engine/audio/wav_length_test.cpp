// Clip lengths read from WAV headers, which simulated sound relies on, over the layouts found in
// real files and the damage found in bad ones.
#include "wav_length.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Emits the lowest byte first whatever the host's byte order: 8000 is 0x1F40 and becomes 40 1F 00
// 00.
std::string u32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return s;
}
// The braces build a string of exactly two characters, so a zero byte is kept and does not end it.
std::string u16(uint16_t v) { return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; }

// The size field counts the body alone, while an odd body is followed by one pad byte. "INFOabc"
// is stored as size 7 but takes up 8 bytes, and a reader that forgets the pad lands one byte off
// the next chunk.
std::string chunk(const std::string& id, const std::string& body) {
  return id + u32(static_cast<uint32_t>(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

// Derives the block size and byte rate from the other values: stereo 16-bit at 8000 gives 4 bytes
// a frame and 32000 a second.
std::string fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits) {
  const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
  return chunk("fmt ", u16(format) + u16(channels) + u32(rate) + u32(rate * block) + u16(block) + u16(bits));
}

// The 4 stands for the "WAVE" tag, which the RIFF size includes.
std::string riff(const std::string& chunks) {
  return "RIFF" + u32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

struct WavCase {
  const char* what;
  std::string bytes;
  double seconds;  // < 0: the file is refused
};

class WavLengthTest : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavLengthTest, ReadsTheLengthOrRefusesTheFile) {
  // The process id keeps test processes running side by side from overwriting each other's file.
  const auto file = std::filesystem::temp_directory_path() / ("bm_wav_" + std::to_string(::getpid()) + ".wav");
  // The stream is a temporary, closed at the end of this statement, so the bytes are on file
  // before wavSeconds opens it.
  std::ofstream(file, std::ios::binary) << GetParam().bytes;
  std::string error;
  const auto seconds = engine::wavSeconds(file, error);
  // Removed ahead of the checks, so a failed ASSERT leaves no file behind.
  std::filesystem::remove(file);
  if (GetParam().seconds < 0) {
    EXPECT_FALSE(seconds.has_value());
    EXPECT_FALSE(error.empty());
  } else {
    ASSERT_TRUE(seconds.has_value()) << error;
    EXPECT_NEAR(*seconds, GetParam().seconds, 1e-9);
  }
}

// These 16000 bytes last 1 s as 16-bit mono at 8000, 0.5 s as stereo, and 1 s as 32-bit mono at
// 4000.
const std::string kSecondOfMono8k(8000 * 2, '\1');

// In "truncatedData" the header claims 1000000 bytes but 4000 follow, and the length must come
// from what is there: 4000 / 16000 = 0.25 s. An empty data chunk is a valid clip of length 0,
// unlike a file with no data chunk, which is refused.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WavLengthTest,
    ::testing::Values(
        WavCase{"mono16", riff(fmt(1, 1, 8000, 16) + chunk("data", kSecondOfMono8k)), 1.0},
        WavCase{"stereo16", riff(fmt(1, 2, 8000, 16) + chunk("data", kSecondOfMono8k)), 0.5},
        WavCase{"float32", riff(fmt(3, 1, 4000, 32) + chunk("data", kSecondOfMono8k)), 1.0},
        WavCase{"listBeforeData", riff(fmt(1, 1, 8000, 16) + chunk("LIST", "INFOabc") + chunk("data", kSecondOfMono8k)),
                1.0},
        WavCase{"oddChunkPadded", riff(chunk("junk", "x") + fmt(1, 1, 8000, 16) + chunk("data", kSecondOfMono8k)), 1.0},
        WavCase{"truncatedData", riff(fmt(1, 1, 8000, 16) + "data" + u32(1000000) + std::string(4000, '\0')), 0.25},
        WavCase{"emptyData", riff(fmt(1, 1, 8000, 16) + chunk("data", "")), 0.0},
        WavCase{"notRiff", "hello, this is text and not a sound", -1}, WavCase{"noData", riff(fmt(1, 1, 8000, 16)), -1},
        WavCase{"dataBeforeFormat", riff(chunk("data", kSecondOfMono8k) + fmt(1, 1, 8000, 16)), -1},
        WavCase{"zeroRate", riff(fmt(1, 1, 0, 16) + chunk("data", kSecondOfMono8k)), -1},
        WavCase{"shortFormat", riff(chunk("fmt ", "abc") + chunk("data", kSecondOfMono8k)), -1},
        WavCase{"empty", "", -1}),
    [](const auto& param) { return std::string(param.param.what); });

}  // namespace
