#pragma once
// Between the engine's vectors and rotations and the wire's.
#include "engine/core/math.h"
#include "engine/net/protocol/net_value.h"

namespace engine::net {

inline NetVec3 toNet(const Vec3& v) { return {v.x, v.y, v.z}; }
inline NetQuat toNet(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 fromNet(const NetVec3& v) { return {v.x, v.y, v.z}; }
inline Quat fromNet(const NetQuat& q) { return Quat(q.w, q.x, q.y, q.z); }  // glm takes w first

}  // namespace engine::net
