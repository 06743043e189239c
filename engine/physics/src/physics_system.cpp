#include "engine/physics/physics_system.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "physics_scene.h"

namespace engine {
namespace {

// Game time is a sum of frame durations; 60 frames of 1/60 s must make 60 steps of 1/60 s.
constexpr double kTimeEpsilon = 1e-7;

bool validStep(double seconds) { return std::isfinite(seconds) && seconds > 0; }

PhysicsSettings checked(PhysicsSettings s) {
  const PhysicsSettings defaults;
  if (!validStep(s.fixedStep)) {
    log::error("physics: fixedStep must be more than 0 seconds, not " + formatGeneral(s.fixedStep));
    s.fixedStep = defaults.fixedStep;
  }
  if (s.maxSubsteps < 1) {
    log::error("physics: maxSubsteps must be 1 or more, not " + std::to_string(s.maxSubsteps));
    s.maxSubsteps = defaults.maxSubsteps;
  }
  if (!std::isfinite(s.gravity.x) || !std::isfinite(s.gravity.y) || !std::isfinite(s.gravity.z)) {
    log::error("physics: gravity must be finite");
    s.gravity = defaults.gravity;
  }
  if (!std::isfinite(s.broadphasePrediction) || s.broadphasePrediction < 0) {
    log::error("physics: broadphasePrediction must be 0 or more, not " + formatGeneral(s.broadphasePrediction));
    s.broadphasePrediction = defaults.broadphasePrediction;
  }
  return s;
}

}  // namespace

PhysicsSystem::PhysicsSystem(Engine& engine, PhysicsSettings settings)
    : engine_(engine),
      settings_(checked(settings)),
      simulatedTime_(engine.clock().gameTime),
      scene_(std::make_unique<PhysicsScene>(settings_)) {
  engine_.addSystem(this);
}

PhysicsSystem::~PhysicsSystem() {
  engine_.removeSystem(this);
}

PhysicsSystem* PhysicsSystem::current() {
  Engine* e = Engine::currentOrNull();
  return e ? e->system<PhysicsSystem>() : nullptr;
}

void PhysicsSystem::setFixedStep(double seconds) {
  if (!validStep(seconds)) {
    log::error("physics: fixedStep must be more than 0 seconds, not " + formatGeneral(seconds));
    return;
  }
  settings_.fixedStep = seconds;
  scene_->setFixedStep(static_cast<float>(seconds));
}

void PhysicsSystem::setMaxSubsteps(int steps) {
  if (steps < 1) {
    log::error("physics: maxSubsteps must be 1 or more, not " + std::to_string(steps));
    return;
  }
  settings_.maxSubsteps = steps;
}

bool PhysicsSystem::raycast(const Ray& ray, float maxDistance, RaycastHit& out) {
  return scene_->raycast(ray, maxDistance, out);
}

void PhysicsSystem::runPhase(FramePhase phase, Engine& engine) {
  if (phase != FramePhase::Physics) return;
  // Steps follow the game clock itself rather than a sum of float frame times, so that frames
  // of exactly one step never drift into a frame of none.
  const double now = engine.clock().gameTime;
  const double step = settings_.fixedStep;
  int steps = 0;
  while (now - simulatedTime_ >= step - kTimeEpsilon) {
    if (steps == settings_.maxSubsteps) {
      // Too far behind: drop the rest rather than spend ever longer frames catching up.
      simulatedTime_ = now - std::fmod(now - simulatedTime_, step);
      break;
    }
    scene_->sync();
    scene_->step();
    simulatedTime_ += step;
    ++steps;
  }
  // Without a step, colliders still follow their objects, so that rays see this frame's layout.
  if (steps == 0) scene_->sync();
}

void PhysicsSystem::addCollider(Collider& collider) { scene_->addCollider(collider); }
void PhysicsSystem::removeCollider(Collider& collider) { scene_->removeCollider(collider); }
void PhysicsSystem::addBody(Rigidbody& body) { scene_->addBody(body); }
void PhysicsSystem::removeBody(Rigidbody& body) { scene_->removeBody(body); }

}  // namespace engine
