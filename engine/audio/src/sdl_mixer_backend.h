#pragma once
// Sound through the device with SDL2_mixer: every clip is decoded whole into memory and played
// on one of a fixed number of mixer channels.
#include <memory>
#include <unordered_map>
#include <vector>

#include "audio_backend.h"

struct Mix_Chunk;

namespace engine {

class SdlMixerBackend : public AudioBackend {
 public:
  // Null, with a logged warning, when the device cannot be opened.
  static std::unique_ptr<SdlMixerBackend> open();
  ~SdlMixerBackend() override;
  SdlMixerBackend(const SdlMixerBackend&) = delete;
  SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

  std::optional<int> loadClip(const std::filesystem::path& file) override;
  bool play(uint64_t voice, int clip, float volume, bool loop) override;
  void stop(uint64_t voice) override;
  bool isPlaying(uint64_t voice) const override;
  void setVolume(uint64_t voice, float volume) override;
  void setMasterVolume(float volume) override;
  void update(double realSeconds) override;

 private:
  SdlMixerBackend() = default;
  // The channel that plays `voice` now, or -1.
  int channelOf(uint64_t voice) const;
  void applyVolume(int channel) const;
  void release(int channel);

  std::vector<Mix_Chunk*> chunks_;
  struct Channel {
    uint64_t voice = 0;
    float volume = 1;
  };
  std::vector<Channel> channels_;
  std::unordered_map<uint64_t, int> voiceChannels_;
  float master_ = 1;
  bool warnedFull_ = false;
};

}  // namespace engine
