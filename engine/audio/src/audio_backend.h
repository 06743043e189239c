#pragma once
// What the audio system asks of a sound back end. Voices are numbered by the system and never
// reused; clips by the back end, in load order.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Reads a clip file; nothing, with a logged error, when it cannot be used.
  virtual std::optional<int> loadClip(const std::filesystem::path& file) = 0;
  // False when the voice could not start.
  virtual bool play(uint64_t voice, int clip, float volume, bool loop) = 0;
  virtual void stop(uint64_t voice) = 0;
  virtual bool isPlaying(uint64_t voice) const = 0;
  virtual void setVolume(uint64_t voice, float volume) = 0;
  virtual void setMasterVolume(float volume) = 0;
  // Once a frame with the engine's real time: finished voices are let go.
  virtual void update(double realSeconds) = 0;
};

}  // namespace engine
