#pragma once
// Small geometry on the mesh's float triples, seen from above (x, z). Every step is written out in
// the order the mesh queries need, so that each processor rounds it the same way.
#include <cmath>

namespace engine::nav {

// Squared distance from `pt` to the segment p..q, and in `t` the fraction along it of the nearest point.
inline float segmentDistanceSq2D(const float* pt, const float* p, const float* q, float& t) {
  const float pqx = q[0] - p[0];
  const float pqz = q[2] - p[2];
  float dx = pt[0] - p[0];
  float dz = pt[2] - p[2];
  const float d = pqx * pqx + pqz * pqz;
  t = pqx * dx + pqz * dz;
  if (d > 0) t /= d;
  if (t < 0)
    t = 0;
  else if (t > 1)
    t = 1;
  dx = p[0] + t * pqx - pt[0];
  dz = p[2] + t * pqz - pt[2];
  return dx * dx + dz * dz;
}

inline float distance2D(const float* p, const float* q) {
  const float dx = q[0] - p[0];
  const float dz = q[2] - p[2];
  return std::sqrt(dx * dx + dz * dz);
}

inline void lerp3(float* out, const float* a, const float* b, float t) {
  out[0] = a[0] + (b[0] - a[0]) * t;
  out[1] = a[1] + (b[1] - a[1]) * t;
  out[2] = a[2] + (b[2] - a[2]) * t;
}

}  // namespace engine::nav
