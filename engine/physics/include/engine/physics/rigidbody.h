#pragma once
// A rigid body: moves its object under gravity, forces and collisions. Its shape is the solid
// colliders on its own object, joined; its centre of mass is the object's origin. Colliders on
// child objects do not join it.
//
// A dynamic body writes its pose back to its object after every physics step; a pose that game
// code set in between is taken over at the next step, keeping the velocity (an arrow turned to
// face its flight). A kinematic body is moved only through its object's transform, by game
// code or by a parent it was placed under; isKinematic may change at any time.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

class PhysicsScene;

class Rigidbody : public Component {
 public:
  float mass = 1;             // kg [> 0]
  float drag = 0;             // 1/s [>= 0]: each step divides the velocity by (1 + drag x step)
  float angularDrag = 0.05f;  // 1/s [>= 0]: likewise for the spin
  bool useGravity = true;
  bool isKinematic = false;

  static void describe(Fields<Rigidbody>& f);

  // m/s in world space, as of the latest physics step or the latest setVelocity. A kinematic
  // body keeps the value but is not moved by it.
  Vec3 velocity() const { return velocity_; }
  void setVelocity(const Vec3& velocity);
  // A force in newtons (world space) that acts over the next fixed physics step only:
  // the velocity changes by force / mass x step there. Not an impulse: the result depends on the
  // step length and the mass. Forces added before that step add up. Ignored by kinematic bodies.
  void addForce(const Vec3& force);

  void created() override;
  void removed() override;

 private:
  friend class PhysicsScene;
  Vec3 velocity_{0, 0, 0};
  bool velocityChanged_ = false;  // set by game code, still to reach the simulation
  Vec3 pendingForce_{0, 0, 0};
};

}  // namespace engine
