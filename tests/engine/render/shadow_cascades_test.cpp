/*
 * Checks how the shadowed part of a camera's view is split into cascades and fitted with
 * light-space maps, using matrices alone and drawing nothing. The tests call fitShadowCascades on
 * a camera volume, choose world points, often with seen(), and carry them through a cascade's
 * matrix with inMap() to see where they land. A point inside a map has x, y and z from 0 to 1,
 * with smaller z nearer the light.
 */
#include "shadow_cascades.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

ViewVolume battleCamera() {
  ViewVolume v;
  v.position = {0, 20, -30};
  v.rotation = fromEuler({35, 10, 0});
  v.fieldOfView = 60;
  v.aspect = 16.0f / 9.0f;
  v.nearClip = 0.3f;
  v.farClip = 1000;
  return v;
}

const Vec3 kSun = glm::normalize(Vec3(0.3f, -1, 0.4f));

Vec3 inMap(const ShadowCascades& c, int i, const Vec3& world) {
  const Vec4 p = c.worldToMap[i] * Vec4(world, 1);
  // Nothing is clamped, so a point outside the map shows up as a value below 0 or above 1.
  return Vec3(p) / p.w;
}

// A point the camera sees at `depth` in front of it, off to the side.
Vec3 seen(const ViewVolume& v, float depth, float sideways, float upwards) {
  // Half the height of the view at that depth: 60 degrees at depth 20 gives 20 * tan(30), about
  // 11.5. Sideways and upwards are fractions of the half width and half height, so -1 and 1 are
  // the edges of the view.
  const float h = depth * std::tan(glm::radians(v.fieldOfView) * 0.5f);
  return v.position + v.rotation * Vec3(sideways * h * v.aspect, upwards * h, depth);
}

TEST(ShadowCascades, TheCountFollowsTheSettingAndTheLastEndsAtTheShadowDistance) {
  // A setting of 0 still means one cascade; a count of 0 is what the fit returns when there are no
  // shadows at all.
  const std::pair<int, int> counts[] = {{0, 1}, {2, 2}, {4, 4}};
  for (auto [setting, count] : counts) {
    for (ShadowProjection fit : {ShadowProjection::CloseFit, ShadowProjection::StableFit}) {
      const ShadowCascades c = fitShadowCascades(battleCamera(), kSun, 80, setting, fit, 1024, -100);
      ASSERT_EQ(c.count, count) << setting;
      for (int i = 1; i < c.count; ++i) EXPECT_GT(c.ends[i], c.ends[i - 1]);
      EXPECT_FLOAT_EQ(c.ends[c.count - 1], 80);
    }
  }
}

TEST(ShadowCascades, EveryPointOfACascadesSliceLiesInsideItsMap) {
  const ViewVolume v = battleCamera();
  for (ShadowProjection fit : {ShadowProjection::CloseFit, ShadowProjection::StableFit}) {
    const ShadowCascades c = fitShadowCascades(v, kSun, 120, 4, fit, 1024, -100);
    // The first slice begins at the near plane, and later ones where the cascade before them
    // ended.
    float start = v.nearClip;
    for (int i = 0; i < c.count; ++i) {
      for (float t : {0.0f, 0.5f, 1.0f})
        for (float sx : {-1.0f, 0.0f, 1.0f})
          for (float sy : {-1.0f, 1.0f}) {
            // The factor 0.999 keeps the corner points just inside the view, so rounding at its
            // very edge cannot fail the test.
            const Vec3 p = inMap(c, i, seen(v, start + (c.ends[i] - start) * t, sx * 0.999f, sy * 0.999f));
            EXPECT_GE(p.x, 0) << "cascade " << i;
            EXPECT_LE(p.x, 1) << "cascade " << i;
            EXPECT_GE(p.y, 0) << "cascade " << i;
            EXPECT_LE(p.y, 1) << "cascade " << i;
            EXPECT_GE(p.z, 0) << "cascade " << i;
            EXPECT_LE(p.z, 1) << "cascade " << i;
          }
      start = c.ends[i];
    }
  }
}

TEST(ShadowCascades, CastersOutsideTheViewStillLandInTheMapsDepth) {
  // A tower between the sun and the visible ground: nearer the light than anything seen.
  const ViewVolume v = battleCamera();
  const Vec3 ground = seen(v, 20, 0, 0);
  const Vec3 towerTop = ground - kSun * 60.0f;
  // kSun is the direction the light travels, so the top lies 60 units upstream of the ground. Its
  // depth along the light is passed to the fit, whose map must reach back at least that far.
  const float towerNear = (lightView(kSun) * Vec4(towerTop, 1)).z;
  const ShadowCascades c = fitShadowCascades(v, kSun, 80, 0, ShadowProjection::StableFit, 1024, towerNear);
  const Vec3 p = inMap(c, 0, towerTop);
  EXPECT_GE(p.z, 0);
  EXPECT_LT(p.z, inMap(c, 0, ground).z) << "nearer the sun than the ground it shades";
}

TEST(ShadowCascades, StableFitMovesItsMapsByWholeTexelsOnly) {
  ViewVolume v = battleCamera();
  const int resolution = 512;
  const ShadowCascades before = fitShadowCascades(v, kSun, 60, 2, ShadowProjection::StableFit, resolution, -100);
  v.position += Vec3(0.37f, 0, 0.11f);
  const ShadowCascades after = fitShadowCascades(v, kSun, 60, 2, ShadowProjection::StableFit, resolution, -100);
  for (int i = 0; i < 2; ++i) {
    // The same world point moves across the map by a whole number of texels, or not at all.
    const Vec3 point{3, 0, 7};
    // Map x runs from 0 to 1 over 512 texels, so a difference of 3/512 counts as 3. A fractional
    // shift would make shadow edges shimmer as the camera moves.
    const float texels = (inMap(after, i, point).x - inMap(before, i, point).x) * resolution;
    EXPECT_NEAR(texels, std::round(texels), 1e-2) << "cascade " << i;
    EXPECT_FLOAT_EQ(after.texelSize[i], before.texelSize[i]) << "the map keeps its size";
  }
}

TEST(ShadowCascades, NoShadowsWithoutDistanceResolutionOrLight) {
  // Each line zeroes one of distance, resolution and light direction and keeps the other two
  // usable, so the zero count can be put down to that one input.
  EXPECT_EQ(fitShadowCascades(battleCamera(), kSun, 0, 2, ShadowProjection::StableFit, 1024, 0).count, 0);
  EXPECT_EQ(fitShadowCascades(battleCamera(), kSun, 50, 2, ShadowProjection::StableFit, 0, 0).count, 0);
  EXPECT_EQ(fitShadowCascades(battleCamera(), Vec3(0), 50, 2, ShadowProjection::StableFit, 1024, 0).count, 0);
}

TEST(ShadowCascades, StraightDownSunlightStillHasAView) {
  // Light parallel to the up axis is where a cross product with that axis vanishes and normalising
  // it gives NaN, which the finite checks would catch.
  const Mat4 view = lightView({0, -1, 0});
  const Vec4 below = view * Vec4(0, -10, 0, 1);
  EXPECT_NEAR(below.z, 10, 1e-4) << "further along the light is deeper";
  EXPECT_TRUE(std::isfinite(view[0][0]) && std::isfinite(view[2][2]));
}

}  // namespace
}  // namespace engine
