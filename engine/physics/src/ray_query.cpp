#include "ray_query.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "bullet_math.h"
#include "engine/core/log.h"
#include "physics_records.h"

namespace engine {
namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct NearestSolidHit : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* target = static_cast<const Target*>(object->getUserPointer());
    // Shown and enabled are read now: a collider hidden since the last step is missed at once.
    if (!target || target->trigger || !target->touchable || !target->record->object->shown()) return false;
    return !target->collider || target->collider->enabled();
  }
};

// Bullet casts segments: the farthest point of everything in the world bounds a ray's reach.
float reachOfWorld(btCollisionWorld& world, const Vec3& origin) {
  btVector3 lo, hi;
  world.getBroadphase()->getBroadphaseAabb(lo, hi);
  float reach = 0;
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 p(corner & 1 ? hi.x() : lo.x(), corner & 2 ? hi.y() : lo.y(), corner & 4 ? hi.z() : lo.z());
    reach = std::max(reach, glm::length(p - origin));
  }
  return reach + 1;
}

}  // namespace

bool castRay(btCollisionWorld& world, const Ray& ray, float maxDistance, RaycastHit& out) {
  out = {};
  if (!finite(ray.origin) || !finite(ray.direction) || glm::dot(ray.direction, ray.direction) < 1e-12f) {
    log::error("raycast: the ray needs a finite origin and a finite, non-zero direction");
    return false;
  }
  if (std::isnan(maxDistance) || maxDistance < 0) {
    log::error("raycast: maxDistance must be 0 or more, not " + formatGeneral(maxDistance));
    return false;
  }
  if (world.getNumCollisionObjects() == 0 || maxDistance == 0) return false;
  const Vec3 direction = glm::normalize(ray.direction);
  const float length = std::min(maxDistance, reachOfWorld(world, ray.origin));
  const btVector3 from = toBullet(ray.origin);
  const btVector3 to = toBullet(ray.origin + direction * length);
  NearestSolidHit hit(from, to);
  // Bullet's default convex cast is several times faster but tilts the normals of round shapes
  // by up to 7 degrees (points off by 9 mm); GJK's stay within 0.3 degrees and 5 mm.
  hit.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  world.rayTest(from, to, hit);
  if (!hit.hasHit()) return false;
  const auto* target = static_cast<const Target*>(hit.m_collisionObject->getUserPointer());
  out.object = target->record->object;
  out.distance = hit.m_closestHitFraction * length;
  out.point = ray.origin + direction * out.distance;
  const Vec3 normal = toEngine(hit.m_hitNormalWorld);
  out.normal = glm::dot(normal, normal) > 0 ? glm::normalize(normal) : -direction;
  return true;
}

}  // namespace engine
