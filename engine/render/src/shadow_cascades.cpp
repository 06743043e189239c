/*
 * Cuts the camera's view into one, two or four depth slices and fits an orthographic light
 * projection around each. For every slice fitShadowCascades picks the end depth, gets the corners
 * from sliceCorners, bounds them in the axes of lightView and derives the matrices and texel size.
 * Each slice starts where the last one ended, which leaves no gap between them.
 */
#include "shadow_cascades.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

// Mixes logarithmic and even splits: near cascades stay sharp, far ones still cover ground.
constexpr float kSplitBlend = 0.6f;

void sliceCorners(const ViewVolume& v, float nearDepth, float farDepth, Vec3 out[8]) {
  int i = 0;
  for (float depth : {nearDepth, farDepth}) {
    // A perspective slice grows with depth: at 90 degrees the half height equals the depth. An
    // orthographic one keeps its size.
    const float halfHeight = v.orthographic ? v.orthographicSize : depth * std::tan(glm::radians(v.fieldOfView) * 0.5f);
    const float halfWidth = halfHeight * v.aspect;
    for (float sy : {-1.0f, 1.0f})
      for (float sx : {-1.0f, 1.0f}) out[i++] = v.position + v.rotation * Vec3(sx * halfWidth, sy * halfHeight, depth);
  }
}

}  // namespace

Mat4 lightView(const Vec3& lightDirection) {
  const Vec3 forward = glm::normalize(lightDirection);
  // With a nearly vertical light the usual up is almost parallel to forward and their cross
  // product shrinks towards zero, so z stands in.
  const Vec3 up = std::fabs(forward.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Vec3 right = glm::normalize(glm::cross(up, forward));
  const Vec3 across = glm::cross(forward, right);
  Mat4 m(1);
  // glm indexes the column first, so the axes become rows: the matrix rotates world into light
  // space and moves nothing.
  for (int c = 0; c < 3; ++c) {
    m[c][0] = right[c];
    m[c][1] = across[c];
    m[c][2] = forward[c];
  }
  return m;
}

ShadowCascades fitShadowCascades(const ViewVolume& view, const Vec3& lightDirection, float shadowDistance, int cascades,
                                 ShadowProjection projection, int tileResolution, float casterNear) {
  ShadowCascades out;
  const float nearDepth = std::max(view.nearClip, 0.01f);
  const float farDepth = std::min(view.farClip, shadowDistance);
  // Returning here leaves count at 0, which means no shadows.
  if (farDepth <= nearDepth || tileResolution <= 0 || glm::length(lightDirection) < 1e-6f) return out;
  // A setting of 3 gives two cascades, and anything below 2 gives one.
  out.count = cascades >= 4 ? 4 : (cascades >= 2 ? 2 : 1);
  const Mat4 toLight = lightView(lightDirection);
  // Light-space z of 0..1 maps to the depth texture; x, y of -1..1 map to the tile.
  const Mat4 toUnit = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
  float start = nearDepth;
  for (int i = 0; i < out.count; ++i) {
    const float t = static_cast<float>(i + 1) / static_cast<float>(out.count);
    const float even = nearDepth + (farDepth - nearDepth) * t;
    const float logarithmic = nearDepth * std::pow(farDepth / nearDepth, t);
    // For depths 1 to 100 and two cascades, the first end is 0.6 * 10 + 0.4 * 50.5 = 26.2. The
    // last is farDepth itself, free of rounding.
    const float end = i + 1 == out.count ? farDepth : kSplitBlend * logarithmic + (1 - kSplitBlend) * even;
    Vec3 corners[8];
    sliceCorners(view, start, end, corners);
    Vec3 lo(1e30f), hi(-1e30f);
    for (const Vec3& c : corners) {
      const Vec3 p = Vec3(toLight * Vec4(c, 1));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    if (projection == ShadowProjection::StableFit) {
      // A sphere around the slice keeps the map's size as the camera turns; snapping its centre
      // to whole texels keeps shadow edges still as the camera moves.
      Vec3 center(0);
      for (const Vec3& c : corners) center += c;
      center /= 8.0f;
      float radius = 0;
      for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - center));
      // Rounding up to sixteenths hides tiny float differences between frames, which would
      // otherwise change the texel size: 10.01 becomes 10.0625.
      radius = std::ceil(radius * 16.0f) / 16.0f;
      const float texel = 2 * radius / static_cast<float>(tileResolution);
      Vec3 mid = Vec3(toLight * Vec4(center, 1));
      mid.x = std::floor(mid.x / texel) * texel;
      mid.y = std::floor(mid.y / texel) * texel;
      lo = {mid.x - radius, mid.y - radius, mid.z - radius};
      hi = {mid.x + radius, mid.y + radius, mid.z + radius};
    }
    // Moves the near plane back to the first caster, with one unit to spare.
    lo.z = std::min(lo.z, casterNear) - 1;
    out.lightViewProjection[i] = glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, lo.z, hi.z) * toLight;
    out.worldToMap[i] = toUnit * out.lightViewProjection[i];
    out.ends[i] = end;
    out.texelSize[i] = (hi.x - lo.x) / static_cast<float>(tileResolution);
    start = end;
  }
  return out;
}

}  // namespace engine
