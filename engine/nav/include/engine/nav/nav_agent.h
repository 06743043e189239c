#pragma once
// A navigation agent: walks its object over the navigation mesh to a destination, keeping apart
// from other agents, and turns it to face the way it walks. The object's position is the agent's
// base point on the mesh; the agent moves it in game time (not at time scale 0).
//
// While the component is disabled or its object hidden the agent leaves the object alone; values
// written to it meanwhile take effect once it is on again. If game code moves the object, the
// agent continues from the nearest walkable point to where it was put.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

class NavigationSystem;
namespace nav {
class AgentCrowd;
}

class NavAgent : public Component {
 public:
  float speed = 3.5f;             // top speed [m/s, >= 0]
  float angularSpeed = 120.0f;    // turn rate while walking [degrees/s, >= 0]
  float acceleration = 8.0f;      // [m/s², > 0; 0 or less changes speed at once]
  float stoppingDistance = 0.0f;  // stops once the path left is at most this long [m, >= 0]
  float radius = 0.5f;            // kept from other agents [m, >= 0]
  // Halts the agent where it stands; the destination is kept and setting one leaves the flag.
  bool isStopped = false;

  NavAgent() = default;
  ~NavAgent() override;

  // Walks to the walkable point nearest to `point` that the agent can reach. Setting the same
  // value again costs nothing. A point that is not finite is logged and ignored.
  void setDestination(const Vec3& point);
  bool hasDestination() const { return hasDestination_; }
  // As last set (not moved onto the mesh); the zero vector before any.
  const Vec3& destination() const { return destination_; }
  // A route to the destination is planned. Planning happens in the frame's navigation step, so
  // this is false until the first step after a destination is set.
  bool hasPath() const;
  // Length of the planned route left [m]: 0 without a destination, infinite while none is planned.
  // Exact over the next few turns, estimated beyond them.
  float remainingDistance() const;
  // Puts the agent and its object at once on the walkable point nearest to `point`, keeping the
  // destination. False (and nothing moves) without a mesh, while the agent is off, or for a point
  // that is not finite.
  bool warp(const Vec3& point);

  void created() override;
  void start() override;
  void removed() override;

  static void describe(Fields<NavAgent>& f);

 private:
  friend class NavigationSystem;
  friend class nav::AgentCrowd;

  NavigationSystem* system_ = nullptr;
  uint32_t slot_ = 0;  // index in the system's agent list
  Vec3 destination_{0, 0, 0};
  bool hasDestination_ = false;
  uint32_t destinationVersion_ = 0;  // bumped on every change, so the planner sees new values
};

}  // namespace engine
