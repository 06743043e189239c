/*
 * Each conversion copies by component, so the two libraries' memory layouts need not match.
 */
#pragma once
// Conversions between the engine's glm types and Bullet's.
#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"

namespace engine {

inline btVector3 toBullet(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBullet(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform toBullet(const Vec3& position, const Quat& rotation) {
  return btTransform(toBullet(rotation), toBullet(position));
}
inline Vec3 toEngine(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Quat's constructor takes w first, Bullet's takes it last; passing them in the same order would
// scramble the rotation.
inline Quat toEngine(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace engine
