/*
 * Supplies rotation, movement and number formatting helpers on top of glm. Angles are in degrees
 * at the interface, and Euler triples combine as Ry * Rx * Rz; fromEuler and toEuler must share
 * that order to undo each other.
 */
#include "engine/core/math.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace engine {
namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

float wrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  // Adding 360 to a tiny negative value can round to exactly 360, which this turns into 0. Results
  // so stay in [0, 360): -90 gives 270.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}
}  // namespace

Quat angleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(degrees * kDegToRad, glm::normalize(axis)); }

Quat fromEuler(const Vec3& d) {
  // The rightmost factor acts first: z, then x, then y.
  return angleAxis(d.y, kWorldUp) * angleAxis(d.x, kWorldRight) * angleAxis(d.z, kWorldForward);
}

Vec3 toEuler(const Quat& qIn) {
  const Quat q = glm::normalize(qIn);
  // Rotation matrix of q = Ry * Rx * Rz; read the angles back from its entries.
  const glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]; element (row 1, col 2) = -sin(x)
  const float sx = -m[2][1];
  float x, y, z;
  // Near x = 90 or -90 degrees, y and z turn about the same line and cannot be told apart; the
  // other branch sets z to 0 and gives the whole turn to y.
  if (std::fabs(sx) < 0.9999f) {
    x = portableAsin(sx);
    y = portableAtan2(m[2][0], m[2][2]);
    z = portableAtan2(m[0][1], m[1][1]);
  } else {
    x = sx > 0 ? 1.5707963f : -1.5707963f;
    y = portableAtan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {wrapDegrees(x * kRadToDeg), wrapDegrees(y * kRadToDeg), wrapDegrees(z * kRadToDeg)};
}

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  // Too short to hold a direction, and normalising it would divide by about zero.
  if (glm::dot(forwardIn, forwardIn) < 1e-12f) return identityRotation();
  const Vec3 f = glm::normalize(forwardIn);
  Vec3 up = upIn;
  if (glm::length(glm::cross(up, f)) < 1e-6f) {
    // Looking straight along `up`: use the rotation that turns forward onto it about x.
    const Quat base = angleAxis(-90.0f, kWorldRight);
    if (glm::dot(f, base * kWorldForward) > 0) return base;
    return angleAxis(90.0f, kWorldRight);
  }
  const Vec3 r = glm::normalize(glm::cross(up, f));
  const Vec3 u = glm::cross(f, r);
  // The columns are where the x, y and z axes end up.
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

Vec3 moveTowards(const Vec3& from, const Vec3& to, float maxStep) {
  const Vec3 d = to - from;
  const float len = glm::length(d);
  // A target within reach is returned exactly, so the step does not overshoot; the second test
  // avoids dividing by a length near zero.
  if (len <= maxStep || len < 1e-9f) return to;
  return from + d / len * maxStep;
}

Quat blendRotations(const Quat& a, const Quat& bIn, float t) {
  t = clampf(t, 0.0f, 1.0f);
  Quat b = bIn;
  // b and -b are the same rotation; the one on a's side gives the shorter way round.
  if (glm::dot(a, b) < 0) b = -b;
  // A straight blend that is normalised afterwards, so the turning speed is not quite constant
  // over t.
  Quat r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
  const float len = glm::length(r);
  return len < 1e-9f ? a : r / len;
}

std::string formatPlain(double v) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  std::string s = buf;
  // 1.500000 becomes 1.5 and 2.000000 becomes 2. A value such as -0.0000001 prints as -0.000000,
  // trims to -0 and is turned into 0 below.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string formatGeneral(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g", v);
  return buf;
}

}  // namespace engine
