/*
 * Resolves a destination to a reachable goal and a route field, then turns the field into a few
 * corners ahead of the agent. A call to plan goes through these stages in order, and each is
 * skipped while its earlier result in AgentState still holds. Failing to find a goal clears the
 * whole plan, so the next call starts afresh. The length functions measure what is left from the
 * agent's present position.
 */
#include "agent_planner.h"

#include <cmath>
#include <limits>

namespace engine::nav {
namespace {

constexpr size_t kMaxCorridor = 256;  // polygons; corners lie far nearer than that

// Agents that plan in the same frame spread their next plans apart.
float refreshInterval(const AgentState& s) {
  // Serial 0 gives 0.375 s and serial 1 about 0.53 s; the result stays below 0.625 s.
  const float spread = std::fmod(static_cast<float>(s.serial % 1024) * 0.618034f, 1.0f);
  return AgentPlanner::kRefreshSeconds * (0.75f + 0.5f * spread);
}

}  // namespace

void AgentPlanner::plan(AgentState& s, const AgentDestination& destination, float stoppingDistance, const NavMesh& mesh,
                        PathFieldCache& fields) {
  if (!destination.set) {
    clearPlan(s);
    return;
  }
  // Crossing to another island also counts, since the goal was chosen for the old one.
  if ((!s.field || s.plannedVersion != destination.version || s.goalIsland != mesh.island(s.at.poly)) &&
      !resolveGoal(s, destination, mesh, fields)) {
    clearPlan(s);
    return;
  }
  if (s.cornersDirty || s.refreshIn <= 0) planCorners(s, mesh);
  // Corners that stop short of the goal never count as arrival, however short they are.
  s.arrived = s.cornerCount > 0 && s.corners[s.cornerCount - 1].end && cornersLength(s) <= stoppingDistance;
}

bool AgentPlanner::resolveGoal(AgentState& s, const AgentDestination& destination, const NavMesh& mesh,
                               PathFieldCache& fields) {
  const int island = mesh.island(s.at.poly);
  std::optional<MeshPoint> goal = mesh.nearest(destination.point);
  if (goal && mesh.island(goal->poly) != island) goal = mesh.nearestOnIsland(destination.point, island);
  if (!goal) return false;
  s.plannedVersion = destination.version;
  s.goalIsland = island;
  std::shared_ptr<PathField> field = fields.fieldFor(mesh, *goal);
  // Compared before s.goal is overwritten below.
  const bool goalMoved = goal->position != s.goal.position || goal->poly != s.goal.poly;
  s.goal = *goal;
  if (field != s.field) {
    s.field = std::move(field);
    s.cornersDirty = true;
  } else if (goalMoved) {
    // A goal that moves within its cell (a unit chased) only moves the last leg when it is in sight.
    if (s.cornerCount == 1 && s.corners[0].end)
      s.corners[0] = Corner{goal->position, goal->poly, true};
    else
      s.cornersDirty = true;
  }
  return true;
}

void AgentPlanner::planCorners(AgentState& s, const NavMesh& mesh) {
  s.cornerCount = routeCorners(mesh, *s.field, s.at, s.goal, kMaxCorridor, corridor_, s.corners);
  s.cornersDirty = false;
  s.refreshIn = refreshInterval(s);
}

// Leaves plannedVersion alone: the empty field is enough to make plan resolve the goal again.
void clearPlan(AgentState& s) {
  s.field.reset();
  s.goalIsland = -1;
  s.goal = MeshPoint{};
  s.cornerCount = 0;
  s.cornersDirty = true;
  s.arrived = false;
}

float cornersLength(const AgentState& s) {
  float length = 0;
  Vec3 from = s.at.position;
  for (size_t i = 0; i < s.cornerCount; ++i) {
    length += glm::distance(from, s.corners[i].position);
    from = s.corners[i].position;
  }
  return length;
}

// Infinity means no route is known, whereas cornersLength alone would give 0, as if already there.
float routeLength(const AgentState& s) {
  if (!s.field) return std::numeric_limits<float>::infinity();
  if (s.cornerCount == 0) return std::numeric_limits<float>::infinity();
  const Corner& last = s.corners[s.cornerCount - 1];
  if (last.end) return cornersLength(s);
  return cornersLength(s) + glm::distance(last.position, s.field->entry(last.poly)) + s.field->cost(last.poly);
}

}  // namespace engine::nav
