#include "agent_steering.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "agent_planner.h"
#include "engine/core/object.h"

namespace engine::nav {
namespace {

constexpr float kSeparationWeight = 1.5f;  // of the top speed, at full overlap
constexpr float kStopInside = 0.999f;      // aim just inside the stopping distance, so that it counts
constexpr float kCornerReached = 0.05f;    // [m]
constexpr float kTurnMinSpeed = 0.05f;     // [m/s]; slower drift (pushes) does not turn the agent
constexpr float kFacing = 0.9998f;         // cosine of 1.1 degrees: near enough to facing the way of travel
// Waiting behind a settled agent: in touch (of the sum of radii) and ahead (cosine of the angle off
// the heading); one ahead but to the side is slid past, so that a crowd packs tight.
constexpr float kTouching = 1.1f;
constexpr float kAhead = 0.7f;
constexpr float kPacking = 0.8f;  // share of a disc that a crowd of round agents fills

// Without the part of `v` that runs into a neighbour touching from direction -n: agents slide
// round each other instead of pressing, so that a crowd packs without squeezing.
inline Vec2 slideAlong(const Vec2& v, const Vec2& n) {
  const float into = glm::dot(v, n);
  return into < 0 ? v - n * into : v;
}

inline Vec2 clampLength(const Vec2& v, float maxLength) {
  const float l = glm::length(v);
  return l > maxLength && l > 0 ? v * (maxLength / l) : v;
}

// Agents standing on the same spot part in opposite directions, the same ones every run.
Vec2 partingDirection(uint32_t self, uint32_t other) {
  const uint32_t lo = std::min(self, other), hi = std::max(self, other);
  const float angle = std::fmod(static_cast<float>(lo * 7919u + hi * 104729u) * 0.618034f, 1.0f) * 6.2831853f;
  const Vec2 d(std::cos(angle), std::sin(angle));
  return self == lo ? d : -d;
}

Vec2 goalOf(const AgentState& s) { return {s.goal.position.x, s.goal.position.z}; }

struct Neighbourhood {
  static constexpr size_t kMaxContacts = 8;
  Vec2 away{0, 0};                            // away from the neighbours in reach, nearer ones more
  Vec2 push{0, 0};                            // undoes the overlaps
  std::array<Vec2, kMaxContacts> contacts{};  // directions from neighbours in touch
  size_t contactCount = 0;
  bool blocked = false;  // an agent settled at the same goal stands in touch ahead
};

Neighbourhood lookAround(const AgentState& s, const AgentParams& p, uint32_t slot, const Vec2& heading, bool lastLeg,
                         bool mayWait, const AgentGrid& grid) {
  Neighbourhood around;
  const Vec2 here(s.at.position.x, s.at.position.z);
  const Vec2 goal = goalOf(s);
  const float fromGoal = glm::distance(here, goal);
  const Vec2 right(heading.y, -heading.x);
  grid.forEachInReach(here, p.radius, kSeparationReach, slot, [&](const GridEntry& other, const Vec2& offset, float d2) {
    const float touching = p.radius + other.radius;
    const float range = kSeparationReach * touching;
    // An agent standing on the goal is what this one was sent to (a unit it attacks), unless it
    // settled there on the same errand: walk up to it, however close the stopping distance.
    // Only the last leg needs to know: waiting comes only there too.
    const bool sameGoal = lastLeg && other.hasGoal && glm::distance(other.goal, goal) <= touching;
    if (lastLeg && !sameGoal && glm::distance(other.position, goal) <= other.radius) return;
    const float d = std::sqrt(d2);
    const Vec2 n = d > 1e-5f ? offset / d : partingDirection(slot, other.slot);
    const float inTheWay = -glm::dot(n, heading);
    const bool inTouch = d <= kTouching * touching;
    if (inTouch && around.contactCount < Neighbourhood::kMaxContacts) around.contacts[around.contactCount++] = n;
    around.blocked = around.blocked || (mayWait && inTouch && !other.movable && sameGoal && inTheWay >= kAhead &&
                                        glm::distance(other.position, goal) < fromGoal);
    const float w = 1.0f - d / range;
    around.away += n * w;
    // Someone in the way: step to the right as well, so that two agents meeting head on pass.
    if (inTheWay > 0) around.away += right * (w * inTheWay);
    // Overlap is undone at once, shared with a neighbour that walks too.
    if (d < touching) around.push += n * ((touching - d) * (other.movable ? 0.5f : 1.0f));
  });
  return around;
}

}  // namespace

float crowdReach(const AgentParams& p, size_t settled) {
  return p.stoppingDistance + p.radius * (std::sqrt(static_cast<float>(settled + 1) / kPacking) + 2.0f);
}

Steering steer(AgentState& s, const AgentParams& p, uint32_t slot, float reach, const AgentGrid& grid, float dt) {
  const Vec3& pos = s.at.position;
  const Vec2 here(pos.x, pos.z);
  const Corner& next = s.corners[0];
  const Vec2 toNext = Vec2(next.position.x, next.position.z) - here;
  const float toNextLength = glm::length(toNext);
  const Vec2 heading = toNextLength > 1e-6f ? toNext / toNextLength : Vec2(0, 0);
  const bool lastLeg = s.cornerCount == 1 && next.end;

  const Neighbourhood around =
      lookAround(s, p, slot, heading, lastLeg, lastLeg && glm::distance(here, goalOf(s)) <= reach, grid);
  s.waiting = around.blocked;
  if (around.blocked) {
    s.velocity = Vec3(0, 0, 0);
    return {pos, false, true};
  }

  // Brake so as to come to rest just inside the stopping distance.
  float speed = p.speed;
  float leftToStop = std::numeric_limits<float>::infinity();
  if (s.corners[s.cornerCount - 1].end) {
    leftToStop = std::max(0.0f, cornersLength(s) - p.stoppingDistance * kStopInside);
    if (p.acceleration > 0) speed = std::min(speed, std::sqrt(2.0f * p.acceleration * leftToStop));
  }
  Vec2 desired = clampLength(heading * speed + around.away * (p.speed * kSeparationWeight), p.speed);
  for (size_t c = 0; c < around.contactCount; ++c) desired = slideAlong(desired, around.contacts[c]);

  Vec2 velocity(s.velocity.x, s.velocity.z);
  velocity = p.acceleration > 0 ? velocity + clampLength(desired - velocity, p.acceleration * dt) : desired;
  for (size_t c = 0; c < around.contactCount; ++c) velocity = slideAlong(velocity, around.contacts[c]);
  Vec2 step = velocity * dt;
  if (lastLeg && glm::length(step) >= leftToStop) {
    // A stopping distance of 0 asks for the goal itself: land on it, not a rounding error short.
    if (p.stoppingDistance == 0) {
      s.velocity = Vec3(toNext.x, 0, toNext.y) / dt;
      return {next.position, true, false};
    }
    step = clampLength(step, leftToStop);
    velocity = step / dt;
  }
  s.velocity = Vec3(velocity.x, 0, velocity.y);

  if (!next.end && toNextLength <= std::max(glm::length(step), kCornerReached)) {
    std::rotate(s.corners.begin(), s.corners.begin() + 1, s.corners.begin() + static_cast<long>(s.cornerCount));
    --s.cornerCount;
    s.cornersDirty = true;
  }
  step += clampLength(around.push, p.radius * 0.5f);
  return {Vec3(pos.x + step.x, pos.y, pos.z + step.y), false, false};
}

void turnTowards(AgentState& s, Object& object, float angularSpeed, float dt) {
  const Vec2 velocity(s.velocity.x, s.velocity.z);
  const float speed = glm::length(velocity);
  if (angularSpeed <= 0 || speed < kTurnMinSpeed) return;
  const bool turnedByGame = object.localRotation() != s.writtenRotation;
  // Already facing the way it walks: nothing to do, which is the common case.
  if (!turnedByGame && glm::dot(velocity / speed, s.facing) > kFacing) return;
  float current = s.yaw;
  if (turnedByGame) {
    const Vec3 forward = object.forward();
    current =
        glm::length(Vec2(forward.x, forward.z)) > 1e-4f ? glm::degrees(portableAtan2(forward.x, forward.z)) : 0.0f;
  }
  const float most = angularSpeed * dt;
  s.yaw = current +
          std::clamp(std::remainder(glm::degrees(portableAtan2(velocity.x, velocity.y)) - current, 360.0f), -most, most);
  const float radians = glm::radians(s.yaw);
  s.facing = Vec2(std::sin(radians), std::cos(radians));
  object.setRotation(angleAxis(s.yaw, kWorldUp));
  s.writtenRotation = object.localRotation();
}

}  // namespace engine::nav
