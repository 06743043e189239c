// The listener's master volume: clamped, NaN refused, one per game.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio_test_support.h"

namespace {

using engine::AudioListener;

// Checks the master volume, which is read and set through static calls but stored per game, so
// each test creates an engine before touching it.
TEST(AudioListener, VolumeIsClampedToZeroToOne) {
  engine::Engine game;
  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {1, 1}, {0, 0}, {1.5f, 1}, {-0.2f, 0}, {inf, 1}, {-inf, 0}};
  for (auto [in, out] : cases) {
    AudioListener::setVolume(in);
    EXPECT_EQ(AudioListener::volume(), out) << "volume " << in;
  }
  AudioListener::setVolume(1);
}

TEST(AudioListener, NaNIsRefusedWithAnError) {
  engine::Engine game;
  audio_test::LogCapture log;
  // 0.4 differs from the starting volume of 1 and from both clamp limits, so reading it back
  // proves that NaN changed nothing.
  AudioListener::setVolume(0.4f);
  AudioListener::setVolume(std::nanf(""));
  EXPECT_EQ(AudioListener::volume(), 0.4f);
  EXPECT_EQ(log.errors.size(), 1u);
  AudioListener::setVolume(1);
}

TEST(AudioListener, VolumeOutlivesAudioSystemsAndBelongsToItsGame) {
  engine::Engine first;
  {
    auto audio = engine::AudioSystem::create(true);
    AudioListener::setVolume(0.3f);
  }
  auto audio = engine::AudioSystem::create(true);
  EXPECT_EQ(AudioListener::volume(), 0.3f) << "a new audio system keeps the game's volume";
  {
    engine::Engine second;
    EXPECT_EQ(AudioListener::volume(), 1.0f) << "another game starts at full volume";
    AudioListener::setVolume(0.6f);
  }
  // Makes the first game current again; its 0.3 must have survived both the second game's 0.6 and
  // that game's end.
  engine::Engine::Scope inFirst(first);
  EXPECT_EQ(AudioListener::volume(), 0.3f);
}

}  // namespace
