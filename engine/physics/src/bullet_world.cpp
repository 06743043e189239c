#include "bullet_world.h"

#include "bullet_math.h"

namespace engine {

BulletWorld::BulletWorld(const PhysicsSettings& settings) {
  broadphase.m_prediction = settings.broadphasePrediction;
  world.setGravity(toBullet(settings.gravity));
  // Colliders are placed by hand (with their bounds) when their objects move; only awake bodies
  // need Bullet to refresh their bounds each step.
  world.setForceUpdateAllAabbs(false);
}

}  // namespace engine
