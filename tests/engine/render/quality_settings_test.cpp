/*
 * Checks the global quality settings, which are static and so shared by every test in the program.
 * Applying a level loads that level's detail values, single setters then override them, and the
 * next setLevel() discards the overrides. Setters bring values into range, refuse them or pass
 * them through, depending on the setting, and changes show in a revision number.
 */
#include "engine/render/quality_settings.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class QualitySettingsTest : public ::testing::Test {
 protected:
  // Applying a level also resets its details, so this one call clears what an earlier test
  // changed. TearDown does the same for whatever runs next.
  void SetUp() override { QualitySettings::setLevel(QualitySettings::defaultLevel()); }
  void TearDown() override { QualitySettings::setLevel(QualitySettings::defaultLevel()); }
};

TEST_F(QualitySettingsTest, LevelsAreNamedFromVeryLowToUltra) {
  const std::vector<std::string> expected{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  EXPECT_EQ(QualitySettings::names(), expected);
  EXPECT_GE(QualitySettings::defaultLevel(), 0);
  EXPECT_LT(QualitySettings::defaultLevel(), 6);
}

TEST_F(QualitySettingsTest, ApplyingALevelResetsItsDetailSettings) {
  // Each detail is moved by its own setter first, so that a value setLevel() failed to reset can
  // show up in the comparisons below.
  QualitySettings::setAntiAliasing(8);
  QualitySettings::setShadowDistance(3);
  QualitySettings::setShadowCascades(4);
  QualitySettings::setMasterTextureLimit(2);
  QualitySettings::setAnisotropicFiltering(AnisotropicFiltering::ForceEnable);
  QualitySettings::setShadowProjection(ShadowProjection::CloseFit);
  QualitySettings::setBlendWeights(4);
  QualitySettings::setVSyncCount(2);
  QualitySettings::setLevel(1);
  // Expected values come from the level table itself, so retuning a level does not break this
  // test.
  const QualityLevel& low = QualitySettings::levels()[1];
  EXPECT_EQ(QualitySettings::level(), 1);
  EXPECT_EQ(QualitySettings::antiAliasing(), low.antiAliasing);
  EXPECT_EQ(QualitySettings::shadowDistance(), low.shadowDistance);
  EXPECT_EQ(QualitySettings::shadowCascades(), low.shadowCascades);
  EXPECT_EQ(QualitySettings::masterTextureLimit(), low.masterTextureLimit);
  EXPECT_EQ(QualitySettings::anisotropicFiltering(), low.anisotropicFiltering);
  EXPECT_EQ(QualitySettings::shadowProjection(), low.shadowProjection);
  EXPECT_EQ(QualitySettings::blendWeights(), low.blendWeights);
  EXPECT_EQ(QualitySettings::vSyncCount(), low.vSyncCount);
}

TEST_F(QualitySettingsTest, HigherLevelsNeverLookWorse) {
  const auto& levels = QualitySettings::levels();
  // Starts at 1 because each level is compared with the one before it. Equal neighbours are
  // allowed.
  for (size_t i = 1; i < levels.size(); ++i) {
    EXPECT_GE(levels[i].shadowDistance, levels[i - 1].shadowDistance) << levels[i].name;
    EXPECT_GE(levels[i].shadowResolution, levels[i - 1].shadowResolution) << levels[i].name;
    EXPECT_GE(levels[i].antiAliasing, levels[i - 1].antiAliasing) << levels[i].name;
    // This one runs the other way: a higher limit means less texture detail, so it must not rise
    // with the level.
    EXPECT_LE(levels[i].masterTextureLimit, levels[i - 1].masterTextureLimit) << levels[i].name;
  }
  EXPECT_EQ(levels.front().shadowResolution, 0) << "the lowest level has no shadows";
}

TEST_F(QualitySettingsTest, LevelsOutsideTheListAreClamped) {
  QualitySettings::setLevel(-3);
  EXPECT_EQ(QualitySettings::level(), 0);
  QualitySettings::setLevel(99);
  // Six levels make 5 the last index.
  EXPECT_EQ(QualitySettings::level(), 5);
}

TEST_F(QualitySettingsTest, DetailValuesAreKeptOrBroughtIntoRange) {
  // Sample counts pass through unchanged, even odd ones: the renderer picks what the device can do.
  for (int samples : {0, 2, 4, 8, 3, 16}) {
    QualitySettings::setAntiAliasing(samples);
    EXPECT_EQ(QualitySettings::antiAliasing(), samples);
  }
  // Pairs of given and kept values. Counts go down to the nearest of 0, 2 and 4, so 1 becomes 0
  // and 3 becomes 2, while 14 stops at 4 and negatives at 0.
  const std::pair<int, int> cascades[] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}, {14, 4}, {-2, 0}};
  for (auto [given, kept] : cascades) {
    QualitySettings::setShadowCascades(given);
    EXPECT_EQ(QualitySettings::shadowCascades(), kept) << given;
  }
  QualitySettings::setVSyncCount(-1);
  EXPECT_EQ(QualitySettings::vSyncCount(), 0);
  QualitySettings::setMasterTextureLimit(-4);
  EXPECT_EQ(QualitySettings::masterTextureLimit(), 0);
  QualitySettings::setShadowDistance(-10);
  EXPECT_EQ(QualitySettings::shadowDistance(), 0);
  QualitySettings::setShadowDistance(42.5f);
  // An exact comparison works because 42.5 has an exact float representation.
  EXPECT_EQ(QualitySettings::shadowDistance(), 42.5f);
}

TEST_F(QualitySettingsTest, BlendWeightsTakeOnlyOneTwoOrFourBones) {
  for (int bones : {1, 2, 4}) {
    QualitySettings::setBlendWeights(bones);
    EXPECT_EQ(QualitySettings::blendWeights(), bones);
  }
  // A refused value leaves the previous one in place, which is the 4 set last by the loop above,
  // so the order of the two loops matters. Rounding or clamping would show: 3 could become 2, or 0
  // become 1.
  for (int bones : {0, 3, 8, -1}) {
    QualitySettings::setBlendWeights(bones);
    EXPECT_EQ(QualitySettings::blendWeights(), 4) << bones << " is refused";
  }
}

TEST_F(QualitySettingsTest, EveryChangeMovesTheRevision) {
  unsigned last = QualitySettings::revision();
  // Stores the current revision after comparing, so each call reports only what happened since the
  // call before. Only a difference counts, not its size or direction.
  auto changed = [&] {
    const bool moved = QualitySettings::revision() != last;
    last = QualitySettings::revision();
    return moved;
  };
  QualitySettings::setAntiAliasing(2);
  EXPECT_TRUE(changed());
  QualitySettings::setMasterTextureLimit(1);
  EXPECT_TRUE(changed());
  QualitySettings::setLevel(3);
  EXPECT_TRUE(changed());
}

}  // namespace
}  // namespace engine
