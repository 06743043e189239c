#pragma once
// Every agent of a navigation system, stored densely, and the frame step that moves them.
#include <unordered_map>
#include <vector>

#include "agent_grid.h"
#include "agent_planner.h"
#include "agent_state.h"

namespace engine {
class NavAgent;
}

namespace engine::nav {

class AgentCrowd {
 public:
  void add(NavAgent& agent);
  void remove(NavAgent& agent);
  const AgentState& state(const NavAgent& agent) const;
  // Every agent's system pointer is cleared and the crowd emptied (the system is going).
  void releaseAll();

  // Puts the agent, and its object, on the walkable point nearest to `point`.
  bool place(NavAgent& agent, const NavMesh& mesh, const Vec3& point);
  // Puts every active agent on the new mesh from where its object stands.
  void placeAll(const NavMesh& mesh);
  // Drops every placement and plan: the mesh they refer to is going.
  void forgetMesh();

  // One frame: follow objects that game code moved, plan, and (for dt > 0) walk and turn.
  void step(const NavMesh& mesh, PathFieldCache& fields, float dt);

 private:
  bool placeAt(AgentState& s, const NavMesh& mesh, const Vec3& point);

  std::vector<AgentState> states_;
  std::vector<AgentParams> params_;  // this frame's, by slot
  AgentGrid grid_;
  std::unordered_map<const PathField*, size_t> settled_;  // standing agents by their goal's field, this frame
  AgentPlanner planner_;
};

}  // namespace engine::nav
