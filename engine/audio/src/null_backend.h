#pragma once
// The null back end: sound with no device. Every voice "plays" for its clip's length in real time
// and is heard by no one. Headless runs and tests use it, and so does a machine without a device.
#include <unordered_map>
#include <vector>

#include "audio_backend.h"

namespace engine {

class NullBackend : public AudioBackend {
 public:
  std::optional<int> loadClip(const std::filesystem::path& file) override;
  bool play(uint64_t voice, int clip, float volume, bool loop) override;
  void stop(uint64_t voice) override;
  bool isPlaying(uint64_t voice) const override;
  void setVolume(uint64_t, float) override {}  // nothing to hear
  void setMasterVolume(float) override {}
  void update(double realSeconds) override;

 private:
  struct Voice {
    double start;
    double seconds;
    bool loop;
  };
  bool playing(const Voice& v) const { return v.loop || now_ - v.start < v.seconds; }

  std::vector<double> clipSeconds_;
  std::unordered_map<uint64_t, Voice> voices_;
  double now_ = 0;
};

}  // namespace engine
