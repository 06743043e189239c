#pragma once
// The audio system owns the sound back end. The window build plays through the sound device
// (SDL2_mixer); headless runs, every test and a machine without a device simulate sound: nothing
// is heard, but each voice plays for its clip's length in real time, so that game code sees the
// same playing states either way. Add it to the engine: it keeps the back end's clock.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/system.h"

namespace engine {

class AudioBackend;

class AudioSystem : public System {
 public:
  // Makes the new system the current one. Without `headless` it opens the sound device and falls
  // back to simulated sound, with a logged warning, when that fails.
  static std::unique_ptr<AudioSystem> create(bool headless);
  // The system sources play through; null when there is none.
  static AudioSystem* current();
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  bool simulated() const { return simulated_; }
  void runPhase(FramePhase phase, Engine& engine) override;

  // ---- voices, for AudioSource: 0 is no voice
  // A clip that cannot be found or read logs one error and gives 0, as does a full mixer.
  uint64_t play(const std::string& clip, float volume, bool loop);
  void stop(uint64_t voice);
  bool isPlaying(uint64_t voice) const;
  void setVolume(uint64_t voice, float volume);

  // ---- for AudioListener
  void applyMasterVolume(float volume);

 private:
  AudioSystem(std::unique_ptr<AudioBackend> backend, bool simulated);
  std::optional<int> clipId(const std::string& clip);

  std::unique_ptr<AudioBackend> backend_;
  bool simulated_;
  std::unordered_map<std::string, std::optional<int>> clips_;  // by name; empty: not usable
};

}  // namespace engine
