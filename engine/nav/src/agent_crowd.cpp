/*
 * Keeps the agents' states in a dense array and advances them once per frame. step() works in
 * passes: it places and plans each active agent, copies the placed ones into a grid, then steers
 * and moves those that want to walk. An agent's slot_ indexes both states_ and params_, so adding
 * and removing must keep it in step with the array. Placements refer to one mesh and have to be
 * forgotten before that mesh goes.
 */
#include "agent_crowd.h"

#include <cmath>

#include "agent_steering.h"
#include "engine/core/object.h"
#include "engine/nav/nav_agent.h"

namespace engine::nav {
namespace {

// NaN, infinite and negative settings all become 0, so later arithmetic sees only finite values.
float nonNegative(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }

AgentParams paramsOf(const NavAgent& a) {
  AgentParams p;
  p.speed = nonNegative(a.speed);
  p.angularSpeed = nonNegative(a.angularSpeed);
  p.acceleration = nonNegative(a.acceleration);
  p.stoppingDistance = nonNegative(a.stoppingDistance);
  p.radius = nonNegative(a.radius);
  p.stopped = a.isStopped;
  return p;
}

// Has somewhere to walk to this frame (though it may wait behind others).
bool wantsToWalk(const AgentState& s, const AgentParams& p) {
  return s.active && s.placed && !p.stopped && !s.arrived && s.cornerCount > 0 && p.speed > 0;
}

}  // namespace

void AgentCrowd::add(NavAgent& agent) {
  agent.slot_ = static_cast<uint32_t>(states_.size());
  AgentState s;
  s.agent = &agent;
  s.serial = agent.serial();
  states_.push_back(std::move(s));
}

// Fills the gap with the last state and corrects that agent's slot: removing slot 1 of 4 moves
// slot 3 into 1. The order of agents changes, and references into states_ do not survive. The test
// skips moving the last state onto itself.
void AgentCrowd::remove(NavAgent& agent) {
  const uint32_t slot = agent.slot_;
  if (slot + 1 != states_.size()) {
    states_[slot] = std::move(states_.back());
    states_[slot].agent->slot_ = slot;
  }
  states_.pop_back();
}

const AgentState& AgentCrowd::state(const NavAgent& agent) const { return states_[agent.slot_]; }

void AgentCrowd::releaseAll() {
  for (AgentState& s : states_) s.agent->system_ = nullptr;
  states_.clear();
}

bool AgentCrowd::place(NavAgent& agent, const NavMesh& mesh, const Vec3& point) {
  return placeAt(states_[agent.slot_], mesh, point);
}

// Inactive agents are passed over; after forgetMesh() they count as unplaced, so step() places
// them once they are active.
void AgentCrowd::placeAll(const NavMesh& mesh) {
  for (AgentState& s : states_)
    if (s.agent->active()) placeAt(s, mesh, s.agent->object().position());
}

void AgentCrowd::forgetMesh() {
  for (AgentState& s : states_) {
    clearPlan(s);
    s.placed = false;
    s.at = MeshPoint{};
    s.velocity = Vec3(0, 0, 0);
  }
}

// Without a nearest point it returns before changing anything. The local position is read back
// after the write, so step() compares against exactly what the object stored, and a difference
// means something else moved it.
bool AgentCrowd::placeAt(AgentState& s, const NavMesh& mesh, const Vec3& point) {
  const std::optional<MeshPoint> on = mesh.nearest(point);
  if (!on) return false;
  s.placed = true;
  s.at = *on;
  s.velocity = Vec3(0, 0, 0);
  s.cornersDirty = true;
  Object& object = s.agent->object();
  object.setPosition(s.at.position);
  s.writtenPosition = object.localPosition();
  return true;
}

void AgentCrowd::step(const NavMesh& mesh, PathFieldCache& fields, float dt) {
  params_.resize(states_.size());
  for (size_t i = 0; i < states_.size(); ++i) {
    AgentState& s = states_[i];
    const NavAgent& a = *s.agent;
    s.active = a.active();
    // The params_ entry of an inactive agent is left stale; the later passes test active before
    // they use it.
    if (!s.active) {
      s.velocity = Vec3(0, 0, 0);
      continue;
    }
    if ((!s.placed || a.object().localPosition() != s.writtenPosition) && !placeAt(s, mesh, a.object().position()))
      continue;
    params_[i] = paramsOf(a);
    planner_.plan(s, AgentDestination{a.hasDestination_, a.destination_, a.destinationVersion_},
                  params_[i].stoppingDistance, mesh, fields);
  }
  // With no time passing, agents have still been placed and planned, so a new destination gets its
  // route while the game is paused.
  if (dt <= 0) return;

  grid_.clear();
  // Counts start again each frame; the entries of fields still in use are kept, not made anew.
  std::erase_if(settled_, [](const auto& entry) { return entry.second == 0; });
  for (auto& entry : settled_) entry.second = 0;
  for (size_t i = 0; i < states_.size(); ++i) {
    const AgentState& s = states_[i];
    if (!s.active || !s.placed) continue;
    const bool movable = wantsToWalk(s, params_[i]) && !s.waiting;
    grid_.add({Vec2(s.at.position.x, s.at.position.z), params_[i].radius, static_cast<uint32_t>(i), movable,
               s.field != nullptr, Vec2(s.goal.position.x, s.goal.position.z)});
    // Agents standing with the same field are counted together; the count goes into crowdReach()
    // below.
    if (!movable && s.field) ++settled_[s.field.get()];
  }
  grid_.build(kSeparationReach);

  // Neighbours are read from the grid's copies taken before anyone moved, so an agent's slot does
  // not decide whether others see its old or new position.
  for (size_t i = 0; i < states_.size(); ++i) {
    AgentState& s = states_[i];
    const AgentParams& p = params_[i];
    if (!wantsToWalk(s, p)) {
      s.velocity = Vec3(0, 0, 0);
      s.waiting = false;
      continue;
    }
    const auto settled = settled_.find(s.field.get());
    const float reach = crowdReach(p, settled == settled_.end() ? 0 : settled->second);
    const Steering move = steer(s, p, static_cast<uint32_t>(i), reach, grid_, dt);
    // A waiting agent neither moves nor turns, and its refreshIn does not run down.
    if (move.waits) continue;
    const PolyIndex before = s.at.poly;
    s.at = move.reachesGoal ? s.goal : mesh.moveAlong(s.at, move.target);
    // Entering another polygon marks the corners stale, as they were worked out from the previous
    // one.
    if (s.at.poly != before) s.cornersDirty = true;
    s.refreshIn -= dt;
    Object& object = s.agent->object();
    object.setPosition(s.at.position);
    s.writtenPosition = object.localPosition();
    turnTowards(s, object, p.angularSpeed, dt);
  }
}

}  // namespace engine::nav
