/*
 * Simulates playback by bookkeeping alone: a voice is a start time, a length and a loop flag, and
 * it counts as playing until the clock set by update() reaches its end.
 */
#include "null_backend.h"

#include "engine/core/log.h"
#include "wav_length.h"

namespace engine {

std::optional<int> NullBackend::loadClip(const std::filesystem::path& file) {
  std::string error;
  const std::optional<double> seconds = wavSeconds(file, error);
  if (!seconds) {
    log::error("audio clip file '" + file.string() + "' " + error);
    return std::nullopt;
  }
  clipSeconds_.push_back(*seconds);
  return static_cast<int>(clipSeconds_.size() - 1);
}

bool NullBackend::play(uint64_t voice, int clip, float, bool loop) {
  // The start is the last update's time: a 0.5 s clip started at now_ = 10 ends when now_ reaches
  // 10.5.
  voices_[voice] = {now_, clipSeconds_[static_cast<size_t>(clip)], loop};
  return true;
}

void NullBackend::stop(uint64_t voice) { voices_.erase(voice); }

bool NullBackend::isPlaying(uint64_t voice) const {
  const auto it = voices_.find(voice);
  return it != voices_.end() && playing(it->second);
}

void NullBackend::update(double realSeconds) {
  now_ = realSeconds;
  std::erase_if(voices_, [this](const auto& entry) { return !playing(entry.second); });
}

}  // namespace engine
