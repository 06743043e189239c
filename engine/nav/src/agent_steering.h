#pragma once
// The per-frame part of walking, kept cheap: head for the next corner, brake for the goal, keep
// apart from the neighbours on the grid, and face the way of travel.
#include <cstdint>

#include "agent_grid.h"
#include "agent_state.h"

namespace engine {
class Object;
}

namespace engine::nav {

// Neighbours closer than this times the sum of the two radii push each other away.
inline constexpr float kSeparationReach = 1.5f;

struct Steering {
  Vec3 target{0, 0, 0};      // where the agent means to be, before the mesh has its say
  bool reachesGoal = false;  // it steps onto its goal, which then is exactly where it stands
  bool waits = false;        // blocked by agents settled at its goal: it stays where it is
};

// How near its goal an agent may wait behind others settled there: about the radius of the disc
// that `settled` agents of its size fill, and one ring more. Farther out it keeps walking, so
// that a column arriving in line does not freeze where it stands.
float crowdReach(const AgentParams& p, size_t settled);

// A walking agent's move for `dt` seconds. Updates its velocity and waiting flag, and drops a
// corner it has reached (marking the corners for re-planning).
Steering steer(AgentState& s, const AgentParams& p, uint32_t slot, float reach, const AgentGrid& grid, float dt);

// Turns the agent's object about y towards the way it moves, by at most angularSpeed x dt degrees.
void turnTowards(AgentState& s, Object& object, float angularSpeed, float dt);

}  // namespace engine::nav
