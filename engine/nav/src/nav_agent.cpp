/*
 * Holds an agent's requested destination and passes everything that needs the mesh on to the
 * navigation system. An agent is attached when created, placed at its object's position on start
 * and detached on removal or destruction; without a system the queries fall back to fixed answers.
 */
#include "engine/nav/nav_agent.h"

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/nav/navigation_system.h"

namespace engine {
namespace {

bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

NavAgent::~NavAgent() {
  if (system_) system_->detach(*this);
}

void NavAgent::describe(Fields<NavAgent>& f) {
  f.field("speed", &NavAgent::speed)
      .field("angularSpeed", &NavAgent::angularSpeed)
      .field("acceleration", &NavAgent::acceleration)
      .field("stoppingDistance", &NavAgent::stoppingDistance)
      .field("radius", &NavAgent::radius)
      .field("isStopped", &NavAgent::isStopped);
}

void NavAgent::created() {
  // An agent that already has a system is not attached a second time.
  if (system_) return;
  if (NavigationSystem* navigation = object().world().engine().system<NavigationSystem>()) navigation->attach(*this);
}

void NavAgent::start() {
  if (system_) system_->place(*this, object().position());
}

void NavAgent::removed() {
  if (system_) system_->detach(*this);
}

void NavAgent::setDestination(const Vec3& point) {
  if (!isFinite(point)) {
    log::error("NavAgent on '" + object().name() + "': destination is not finite; ignored");
    return;
  }
  // Repeating the same point leaves the version alone, so a caller can set its destination every
  // frame without it counting as a new one.
  if (hasDestination_ && point == destination_) return;
  destination_ = point;
  hasDestination_ = true;
  ++destinationVersion_;
}

bool NavAgent::hasPath() const { return system_ && system_->hasPath(*this); }

float NavAgent::remainingDistance() const {
  if (!hasDestination_) return 0;
  // With a destination but no system the distance is infinite, since 0 would read as having
  // arrived.
  return system_ ? system_->remainingDistance(*this) : std::numeric_limits<float>::infinity();
}

bool NavAgent::warp(const Vec3& point) {
  if (!isFinite(point)) {
    log::error("NavAgent on '" + object().name() + "': warp point is not finite; ignored");
    return false;
  }
  return system_ && system_->place(*this, point);
}

}  // namespace engine
