#pragma once
// What the navigation system keeps for each agent between frames.
#include <array>
#include <cstdint>
#include <memory>

#include "nav_mesh.h"
#include "path_field.h"

namespace engine {
class NavAgent;
}

namespace engine::nav {

// A frame's copy of an agent's values, with the ones out of range made harmless.
struct AgentParams {
  float speed = 0;
  float angularSpeed = 0;
  float acceleration = 0;
  float stoppingDistance = 0;
  float radius = 0;
  bool stopped = false;
};

struct AgentDestination {
  bool set = false;
  Vec3 point{0, 0, 0};
  uint32_t version = 0;
};

struct AgentState {
  static constexpr size_t kCorners = 3;  // turns planned ahead

  NavAgent* agent = nullptr;
  uint64_t serial = 0;  // the component's, to spread agents' work over frames the same way every run
  bool active = false;  // enabled on a shown object, this frame
  bool placed = false;
  MeshPoint at;  // the agent's base point and its polygon
  // The object's local position and rotation as the agent last left them: anything else means game
  // code moved or turned it.
  Vec3 writtenPosition{0, 0, 0};
  Quat writtenRotation{0, 0, 0, 0};
  Vec2 facing{0, 0};  // x, z of the forward the agent last gave the object
  float yaw = 0;      // the same as degrees about y
  Vec3 velocity{0, 0, 0};

  // The plan, for the destination of `plannedVersion` as seen from island `goalIsland`.
  uint32_t plannedVersion = 0;
  int goalIsland = -1;
  MeshPoint goal;  // the reachable point nearest to the destination
  std::shared_ptr<PathField> field;
  std::array<Corner, kCorners> corners{};
  size_t cornerCount = 0;
  bool cornersDirty = true;
  float refreshIn = 0;  // game seconds until the corners are planned again from where it stands
  bool arrived = false;
  // Stands behind agents that have settled at the same goal, in touch with them: a crowd at one
  // point packs round it instead of pushing into it for ever.
  bool waiting = false;
};

}  // namespace engine::nav
