/*
 * Builds a complete WAV file in memory, a 44-byte header followed by the samples, and writes it in
 * one go. The small helpers append numbers byte by byte, so the result doesn't depend on the
 * machine's byte order.
 */
#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace sfx {
namespace {

// Lowest byte first, as WAV requires.
void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void putU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
void putSample(std::string& out, float v) {
  // Clamping first keeps loud samples from wrapping round in 16 bits: 1.5 becomes 32767.
  const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
  putU16(out, static_cast<uint16_t>(s));
}

}  // namespace

// A stereo sound needs a right side at least as long as its left, which sets the frame count.
bool writeWav(const std::filesystem::path& file, const Sound& sound, std::string& error) {
  const uint16_t channels = sound.stereo() ? 2 : 1;
  const uint32_t frames = static_cast<uint32_t>(sound.left.size());
  const uint32_t dataBytes = frames * channels * 2;
  std::string bytes;
  bytes.reserve(44 + dataBytes);
  bytes += "RIFF";
  // Counts everything after these first 8 bytes.
  putU32(bytes, 36 + dataBytes);
  bytes += "WAVEfmt ";
  putU32(bytes, 16);
  putU16(bytes, 1);  // PCM
  putU16(bytes, channels);
  putU32(bytes, kSampleRate);
  // Bytes per second: 176400 for stereo.
  putU32(bytes, kSampleRate * channels * 2u);
  putU16(bytes, static_cast<uint16_t>(channels * 2));
  putU16(bytes, 16);
  bytes += "data";
  putU32(bytes, dataBytes);
  for (uint32_t i = 0; i < frames; ++i) {
    putSample(bytes, sound.left[i]);
    if (channels == 2) putSample(bytes, sound.right[i]);
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace sfx
