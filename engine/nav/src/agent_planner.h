#pragma once
// Keeps an agent's plan current: the reachable goal nearest to its destination, the shared route
// field to it, the next few corners from where the agent stands, and whether it has arrived.
#include <vector>

#include "agent_state.h"
#include "path_field_cache.h"

namespace engine::nav {

class AgentPlanner {
 public:
  // Seconds between re-planning the corners of a walking agent from where it stands: neighbours
  // push it off the line it was given.
  static constexpr float kRefreshSeconds = 0.5f;

  void plan(AgentState& s, const AgentDestination& destination, float stoppingDistance, const NavMesh& mesh,
            PathFieldCache& fields);

 private:
  bool resolveGoal(AgentState& s, const AgentDestination& destination, const NavMesh& mesh, PathFieldCache& fields);
  void planCorners(AgentState& s, const NavMesh& mesh);

  std::vector<PolyIndex> corridor_;
};

// Forgets the plan (no destination, or the mesh is going).
void clearPlan(AgentState& s);
// Along the planned corners, from where the agent stands.
float cornersLength(const AgentState& s);
// The whole route left: cornersLength, then the field's estimate beyond the last corner.
float routeLength(const AgentState& s);

}  // namespace engine::nav
