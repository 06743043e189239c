// Sound through the device back end (SDL2_mixer on the dummy driver, which plays in real time):
// voices start, end and stop, and the listener volume reaches what is mixed.
#include <SDL_mixer.h>  // tests may listen to the mix directly
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "audio_test_support.h"

namespace {

using namespace std::chrono_literals;

// The loudest sample mixed since the last reset, written by the audio thread.
std::atomic<int> gPeak{0};

void SDLCALL listen(void*, Uint8* stream, int bytes) {
  const auto* samples = reinterpret_cast<const int16_t*>(stream);
  int peak = 0;
  for (int i = 0; i < bytes / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  int seen = gPeak.load();
  while (peak > seen && !gPeak.compare_exchange_weak(seen, peak)) {
  }
}

template <class Condition>
bool waitFor(Condition done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class DevicePlaybackTest : public audio_test::AudioFixture {
 protected:
  DevicePlaybackTest() : AudioFixture(false) {}
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);  // ctest sets it too; this lets the binary run by hand
    AudioFixture::SetUp();
    ASSERT_FALSE(audio_->simulated()) << "the dummy sound driver should open (SDL_AUDIODRIVER=dummy)";
    Mix_SetPostMix(listen, nullptr);
  }
  void TearDown() override {
    Mix_SetPostMix(nullptr, nullptr);
    AudioFixture::TearDown();
  }
};

TEST_F(DevicePlaybackTest, AOneShotEndsByItselfAndALoopStopsWhenAsked) {
  engine::AudioSource* once = makeSource("beep");
  engine::AudioSource* loop = makeSource("beep", true);
  const auto start = std::chrono::steady_clock::now();
  once->play();
  loop->play();
  EXPECT_TRUE(once->isPlaying());
  ASSERT_TRUE(waitFor([&] { return !once->isPlaying(); }, 3s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);  // a 0.25 s clip
  EXPECT_TRUE(loop->isPlaying());
  loop->stop();
  EXPECT_FALSE(loop->isPlaying());
}

TEST_F(DevicePlaybackTest, AClipChangeStopsTheOldClipOnTheDevice) {
  engine::AudioSource* s = makeSource("song");
  s->play();
  s->setClip("beep");
  EXPECT_FALSE(s->isPlaying());
  s->play();
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(DevicePlaybackTest, TheListenerVolumeGovernsWhatIsMixed) {
  engine::AudioSource* s = makeSource("song", true);
  s->play();
  ASSERT_TRUE(waitFor([] { return gPeak.load() > 8000; }, 3s)) << "the tone is heard at full volume";

  engine::AudioListener::setVolume(0);
  std::this_thread::sleep_for(100ms);  // let buffers mixed before the change drain
  gPeak = 0;
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(gPeak.load(), 0) << "silent at volume 0";

  engine::AudioListener::setVolume(0.5f);
  gPeak = 0;
  ASSERT_TRUE(waitFor([] { return gPeak.load() > 4000; }, 3s));
  std::this_thread::sleep_for(100ms);
  EXPECT_LT(gPeak.load(), 12000) << "about half of the tone's 16383";
}

}  // namespace
