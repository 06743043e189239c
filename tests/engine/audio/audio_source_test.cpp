// Audio sources on simulated sound: playing states follow clip lengths in real time, switching
// off and on, clip changes, copies, scene loads and bad clips.
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "engine/core/time.h"

namespace {

using audio_test::AudioFixture;
using audio_test::LogCapture;
using engine::AudioSource;

class AudioSourceTest : public AudioFixture {};

TEST_F(AudioSourceTest, AOneShotPlaysForItsLengthThenEnds) {
  AudioSource* s = makeSource("beep");  // 0.25 s: 15 frames
  s->play();
  EXPECT_TRUE(s->isPlaying());
  steps(14);
  EXPECT_TRUE(s->isPlaying());
  steps(2);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, ALoopPlaysUntilStopped) {
  AudioSource* s = makeSource("beep", true);
  s->play();
  steps(120);
  EXPECT_TRUE(s->isPlaying());
  s->stop();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, SoundRunsInRealTimeAtTimeScaleZero) {
  AudioSource* s = makeSource("beep");
  engine::Time::setTimeScale(0);
  s->play();
  steps(16);
  EXPECT_FALSE(s->isPlaying());
  engine::Time::setTimeScale(1);
}

TEST_F(AudioSourceTest, PlayingAgainStartsFromTheBeginning) {
  AudioSource* s = makeSource("beep");
  s->play();
  steps(10);
  s->play();
  steps(10);  // 20 frames after the first start, 10 after the second
  EXPECT_TRUE(s->isPlaying());
  steps(6);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, SwitchedOffItStopsAndSwitchedOnItReplaysByItsOwnSettings) {
  AudioSource* music = makeSource("song", true, true);
  AudioSource* quiet = makeSource("song", true, false);
  music->play();
  quiet->play();
  steps(3);

  music->setEnabled(false);
  quiet->setEnabled(false);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_FALSE(quiet->isPlaying());

  // Switching on what is already on changes nothing; a switched-off source refuses to play.
  LogCapture log;
  quiet->play();
  EXPECT_FALSE(quiet->isPlaying());
  EXPECT_EQ(log.warnings.size(), 1u);

  music->setEnabled(true);
  quiet->setEnabled(true);
  EXPECT_TRUE(music->isPlaying());  // playOnAwake: plays again
  EXPECT_FALSE(quiet->isPlaying());
  steps(200);
  music->setEnabled(true);
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioSourceTest, ReEnablingAStoppedOneShotReplaysIt) {
  AudioSource* s = makeSource("beep", false, true);
  s->play();
  steps(20);
  ASSERT_FALSE(s->isPlaying());
  s->setEnabled(false);
  s->setEnabled(true);
  EXPECT_TRUE(s->isPlaying());
}

// The game's two sound rules: "set the clip, play unless playing" (menus) and "set and play only
// when the clip differs" (units).
TEST_F(AudioSourceTest, AClipChangeStopsTheOldClip) {
  AudioSource* s = makeSource("song");
  s->play();
  steps(5);
  s->setClip("other");
  EXPECT_EQ(s->clip(), "other");
  EXPECT_FALSE(s->isPlaying());
  if (!s->isPlaying()) s->play();
  EXPECT_TRUE(s->isPlaying());
  steps(59);
  EXPECT_TRUE(s->isPlaying());  // "other" is 1 s long and started 59 frames ago
  steps(2);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, SettingTheSameClipLetsItPlayOn) {
  AudioSource* s = makeSource("beep");
  s->play();
  steps(10);
  s->setClip("beep");
  EXPECT_TRUE(s->isPlaying());
  steps(6);  // ends at its first start's length: nothing restarted it
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, ACopyOfATemplatePlaysOnAwakeAndTheTemplateStaysSilent) {
  engine::World& w = engine_.world();
  engine::Object* tmpl = w.makeTemplateRoot("music player");
  AudioSource* original = tmpl->add<AudioSource>();
  original->setClip("song");
  original->loop = true;
  EXPECT_FALSE(original->isPlaying());

  engine::Object* copy = w.instantiate(*tmpl, {0, 0, 0}, engine::identityRotation());
  AudioSource* s = copy->get<AudioSource>();
  EXPECT_EQ(s->clip(), "song");
  EXPECT_TRUE(s->isPlaying());  // inside the copy call
  EXPECT_FALSE(original->isPlaying());
}

TEST_F(AudioSourceTest, ASourceKeptAcrossLoadsPlaysOn) {
  AudioSource* kept = makeSource("song", true);
  AudioSource* left = makeSource("song", true);
  kept->play();
  left->play();
  engine_.world().keepAcrossLoads(&kept->object());
  engine_.world().clearScene();
  steps(5);
  EXPECT_TRUE(kept->isPlaying());
}

TEST_F(AudioSourceTest, VolumeIsClampedToZeroToOne) {
  AudioSource* s = makeSource("beep");
  const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {2, 1}, {-1, 0}, {1, 1}, {0, 0}, {NAN, 0}};
  for (auto [in, out] : cases) {
    s->setVolume(in);
    EXPECT_EQ(s->volume(), out) << "volume " << in;
  }
}

TEST_F(AudioSourceTest, BadClipsLogOnceAndStaySilent) {
  LogCapture log;
  AudioSource* missing = makeSource("no_such_clip");
  AudioSource* broken = makeSource("broken");
  for (int i = 0; i < 3; ++i) {
    missing->play();
    broken->play();
  }
  EXPECT_FALSE(missing->isPlaying());
  EXPECT_FALSE(broken->isPlaying());
  ASSERT_EQ(log.errors.size(), 2u);
  EXPECT_NE(log.errors[0].find("'no_such_clip' not found"), std::string::npos) << log.errors[0];
  EXPECT_NE(log.errors[1].find("broken.wav"), std::string::npos) << log.errors[1];
}

TEST_F(AudioSourceTest, ASourceWithoutAClipIsSilentAndQuiet) {
  LogCapture log;
  AudioSource* s = makeSource("");
  s->play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(log.errors.empty());
  EXPECT_TRUE(log.warnings.empty());
}

TEST(AudioSourceWithoutSystem, PlayIsHarmless) {
  LogCapture log;  // one warning says why it is silent
  engine::Engine e;
  engine::AudioSource* s = e.world().create("Speaker")->add<engine::AudioSource>();
  s->setClip("beep");
  s->play();
  EXPECT_FALSE(s->isPlaying());
  s->stop();
  EXPECT_LE(log.warnings.size(), 1u);
}

}  // namespace
