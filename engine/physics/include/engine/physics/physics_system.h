#pragma once
// The physics system: simulates bodies at a fixed step in game time, places colliders, reports
// trigger contacts and answers ray casts. It joins the engine's frame at FramePhase::Physics.
//
// Each frame it first brings the simulation up to date with the objects (new and removed
// components, field changes, transforms of colliders without a dynamic body), then runs as many
// fixed steps as the frame's game time allows: at time scale 0 none, so nothing moves and no
// trigger fires. After each step dynamic bodies write their poses back and trigger contacts are
// delivered, before the next step.
#include <memory>

#include "engine/core/math.h"
#include "engine/core/system.h"

namespace engine {

class Collider;
class Engine;
class PhysicsScene;
class Rigidbody;
struct RaycastHit;

struct PhysicsSettings {
  double fixedStep = 1.0 / 60.0;   // game seconds per simulation step [> 0]
  int maxSubsteps = 10;            // steps per frame at most; game time beyond them is dropped [>= 1]
  Vec3 gravity{0, -9.81f, 0};      // m/s^2, for bodies that use gravity
  // Slack the broadphase gives a moved shape ahead of its motion, as a fraction of its size:
  // colliders moved every frame are re-inserted into the tree less often (bench/physics/RESULTS.md).
  float broadphasePrediction = 1;  // [>= 0]
};

class PhysicsSystem : public System {
 public:
  // Adds itself to `engine` (or is made by Engine::emplaceSystem); destroy it before the engine.
  // Invalid settings are logged and replaced by the defaults.
  explicit PhysicsSystem(Engine& engine, PhysicsSettings settings = {});
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // The running engine's; null when it has none.
  static PhysicsSystem* current();

  double fixedStep() const { return settings_.fixedStep; }
  // Seconds of game time per step [> 0]; other values are logged and ignored.
  void setFixedStep(double seconds);
  int maxSubsteps() const { return settings_.maxSubsteps; }
  // [>= 1]; other values are logged and ignored.
  void setMaxSubsteps(int steps);

  // See Physics::raycast.
  bool raycast(const Ray& ray, float maxDistance, RaycastHit& out);

  void runPhase(FramePhase phase, Engine& engine) override;

  // The components call these from created() and removed().
  void addCollider(Collider& collider);
  void removeCollider(Collider& collider);
  void addBody(Rigidbody& body);
  void removeBody(Rigidbody& body);

 private:
  Engine& engine_;
  PhysicsSettings settings_;
  double simulatedTime_;  // game time the simulation has reached
  std::unique_ptr<PhysicsScene> scene_;
};

}  // namespace engine
