/*
 * Works out a WAV file's playing time from its chunk headers, without reading the samples.
 * wavSeconds() checks the file signature, then walks the chunks: the format chunk supplies sample
 * rate and frame size, and the data chunk's byte count is divided by both. On failure, error holds
 * a phrase that reads on from the file name.
 */
#include "wav_length.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <system_error>

namespace engine {
namespace {

// WAV numbers are little-endian; putting them together byte by byte makes the result independent
// of the machine's byte order.
uint32_t readU32(const unsigned char* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t readU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

template <size_t N>
bool readBytes(std::ifstream& in, std::array<unsigned char, N>& out) {
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), N));
}

// The view points into the caller's buffer and must not outlive it.
std::string_view fourCC(const unsigned char* p) { return {reinterpret_cast<const char*>(p), 4}; }

}  // namespace

std::optional<double> wavSeconds(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  const uintmax_t fileSize = std::filesystem::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  std::array<unsigned char, 12> riff{};
  if (ec || !in || !readBytes(in, riff)) {
    error = "cannot be read";
    return std::nullopt;
  }
  if (fourCC(riff.data()) != "RIFF" || fourCC(riff.data() + 8) != "WAVE") {
    error = "is not a WAV file";
    return std::nullopt;
  }
  uint32_t blockAlign = 0, sampleRate = 0;
  // Chunks follow one another, each padded to an even size; "fmt " comes before "data".
  for (uintmax_t offset = 12; offset + 8 <= fileSize;) {
    std::array<unsigned char, 8> head{};
    // Seek every time: the format branch leaves the stream inside its chunk, not at the next
    // header.
    in.seekg(static_cast<std::streamoff>(offset));
    if (!readBytes(in, head)) break;
    const std::string_view id = fourCC(head.data());
    const uint32_t size = readU32(head.data() + 4);
    if (id == "fmt ") {
      std::array<unsigned char, 16> fmt{};
      if (size < fmt.size() || !readBytes(in, fmt)) {
        error = "has a format chunk that is too short";
        return std::nullopt;
      }
      sampleRate = readU32(fmt.data() + 4);
      blockAlign = readU16(fmt.data() + 12);
      if (readU16(fmt.data() + 2) == 0 || sampleRate == 0 || blockAlign == 0) {
        error = "has a format chunk with no channels, rate or frame size";
        return std::nullopt;
      }
    } else if (id == "data") {
      if (blockAlign == 0) {
        error = "has its data before its format";
        return std::nullopt;
      }
      // A truncated file, or a writer that never came back to fill in the size: count what is there.
      const uintmax_t bytes = std::min<uintmax_t>(size, fileSize - offset - 8);
      // The integer division drops an incomplete last frame. 176400 bytes in 4-byte frames at
      // 44100 Hz are 44100 frames, so 1 second.
      return static_cast<double>(bytes / blockAlign) / sampleRate;
    }
    // The odd bit adds the padding byte: size 5 advances by 8 + 5 + 1 = 14. Widening first keeps a
    // size near 4 GiB from wrapping around.
    offset += 8 + uintmax_t{size} + (size & 1u);
  }
  error = "has no sound data";
  return std::nullopt;
}

}  // namespace engine
