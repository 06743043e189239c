#include "bullet_world.h"

#include <LinearMath/btTransformUtil.h>

#include "bullet_math.h"

namespace engine {

BulletWorld::BulletWorld(const PhysicsSettings& settings) {
  broadphase.m_prediction = settings.broadphasePrediction;
  world.setGravity(toBullet(settings.gravity));
  // Colliders are placed by hand (with their bounds) when their objects move; only awake bodies
  // need Bullet to refresh their bounds each step.
  world.setForceUpdateAllAabbs(false);
}

void PortableDynamicsWorld::integrateTransforms(btScalar timeStep) {
  // Continuous collision is never switched on here, nor speculative restitution.
  btTransform moved;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    body->setHitFraction(1.0f);
    if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
    btTransformUtil::integrateTransform(body->getWorldTransform(), body->getLinearVelocity(),
                                        body->getAngularVelocity(), timeStep, moved);
    body->proceedToTransform(moved);
  }
}

}  // namespace engine
