#pragma once
// Math types for the whole engine and game. World space is y-up and left-handed:
// +x is right, +z is forward. Angles in the data and the API are degrees.
#include <cmath>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Vec3 kWorldUp{0, 1, 0};
inline constexpr Vec3 kWorldForward{0, 0, 1};
inline constexpr Vec3 kWorldRight{1, 0, 0};

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 at(float distance) const { return origin + direction * distance; }
};

inline Quat identityRotation() { return Quat(1, 0, 0, 0); }

// Rotation from Euler angles in degrees: z first, then x, then y (about world axes).
Quat fromEuler(const Vec3& degrees);
// The inverse of fromEuler; a pure turn about y returns (0, yaw, 0) with yaw in [0, 360).
Vec3 toEuler(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);

// Rotation whose forward is `forward` and whose up leans towards `up`. A zero forward gives
// identity; a forward parallel to `up` turns -90 degrees about x first so that it is still defined.
Quat lookRotation(const Vec3& forward, const Vec3& up = kWorldUp);

// Trigonometry for anything that decides the game's state. glibc's float tan, atan2, asin and acos
// round their last bit differently on x86-64 and arm64, while its double versions agree: these round
// the double result, so that battles, replays and online peers match across processors.
inline float portableTan(float radians) { return static_cast<float>(std::tan(static_cast<double>(radians))); }
inline float portableAtan2(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float portableAsin(float v) { return static_cast<float>(std::asin(static_cast<double>(v))); }
inline float portableAcos(float v) { return static_cast<float>(std::acos(static_cast<double>(v))); }

float distance(const Vec3& a, const Vec3& b);
// sign with sign(0) = +1.
inline float signOf(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float lerpf(float a, float b, float t) { return a + (b - a) * clampf(t, 0.0f, 1.0f); }
Vec3 moveTowards(const Vec3& from, const Vec3& to, float maxStep);
// Normalised linear blend along the shorter arc, t clamped to [0, 1].
Quat blendRotations(const Quat& a, const Quat& b, float t);

// Decimal text for floats: "10", "2.5", "0.1"; no trailing zeros, no exponent.
std::string formatPlain(double v);
// General form with up to 7 significant digits: "25", "12.5", "1e+07".
std::string formatGeneral(double v);

}  // namespace engine
