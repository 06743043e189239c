#pragma once
// Clip files of known lengths in a scratch asset root, an engine with an audio system, and a log capture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dsp.h"  // the synth tool's writer makes the fixtures
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "wav_file.h"

namespace audio_test {

inline constexpr double kFrame = 1.0 / 60;

// A sine clip of `seconds` written as audio/<name>.wav under `root`.
inline void writeTone(const std::filesystem::path& root, const std::string& name, double seconds, double hz = 440) {
  std::filesystem::create_directories(root / "audio");
  sfx::Sound s{sfx::synth(seconds, [hz](double t) { return 0.5 * std::sin(sfx::kTau * hz * t); }), {}};
  std::string error;
  ASSERT_TRUE(sfx::writeWav(root / "audio" / (name + ".wav"), s, error)) << error;
}

class LogCapture {
 public:
  LogCapture() {
    previous_ = engine::log::setSink([this](engine::LogLevel level, std::string_view m) {
      (level == engine::LogLevel::Error ? errors : warnings).emplace_back(m);
    });
  }
  ~LogCapture() { engine::log::setSink(previous_); }
  std::vector<std::string> errors, warnings;

 private:
  engine::log::Sink previous_;
};

// Clips: "beep" 0.25 s, "song" 2 s, "other" 1 s, and "broken", which is not a WAV file.
class AudioFixture : public ::testing::Test {
 protected:
  explicit AudioFixture(bool headless = true) : headless_(headless) {}

  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("bm_audio_" + std::to_string(::getpid()));
    writeTone(root_, "beep", 0.25);
    writeTone(root_, "song", 2.0, 330);
    writeTone(root_, "other", 1.0, 550);
    std::ofstream(root_ / "audio" / "broken.wav") << "not a sound at all";
    previousRoots_ = engine::Assets::roots();
    engine::Assets::setRoots({root_});
    engine::registerAudioComponents();
    audio_ = engine::AudioSystem::create(headless_);
    engine_.addSystem(audio_.get());
  }

  void TearDown() override {
    engine_.removeSystem(audio_.get());
    audio_.reset();
    engine::Assets::setRoots(previousRoots_);
    engine::AudioListener::setVolume(1);
    std::filesystem::remove_all(root_);
  }

  void steps(int frames) {
    for (int i = 0; i < frames; ++i) engine_.step(kFrame);
  }

  engine::AudioSource* makeSource(const std::string& clip, bool loop = false, bool playOnAwake = false) {
    engine::AudioSource* s = engine_.world().create("Speaker")->add<engine::AudioSource>();
    s->setClip(clip);
    s->loop = loop;
    s->playOnAwake = playOnAwake;
    return s;
  }

  bool headless_;
  std::filesystem::path root_;
  std::vector<std::filesystem::path> previousRoots_;
  engine::Engine engine_;
  std::unique_ptr<engine::AudioSystem> audio_;
};

}  // namespace audio_test
