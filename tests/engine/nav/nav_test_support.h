#pragma once
// A small navigation scene built in code: an engine with its navigation system, ground boxes,
// obstacles and agents, stepped at 60 frames a second.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_obstacle.h"
#include "engine/nav/nav_surface.h"
#include "engine/nav/navigation_system.h"

namespace nav_test {

using engine::Vec3;

constexpr double kFrame = 1.0 / 60.0;

// Records warnings and errors while alive; restores the previous sink afterwards.
class LogCapture {
 public:
  LogCapture() {
    previous_ = engine::log::setSink([this](engine::LogLevel level, std::string_view message) {
      if (level != engine::LogLevel::Info) lines_.emplace_back(message);
    });
  }
  ~LogCapture() { engine::log::setSink(std::move(previous_)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view text) const {
    for (const std::string& l : lines_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  engine::log::Sink previous_;
  std::vector<std::string> lines_;
};

inline float flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// True when (x, z) of `p` lies inside an axis-aligned box footprint.
inline bool insideFootprint(const Vec3& p, const Vec3& center, const Vec3& size) {
  return std::abs(p.x - center.x) < size.x / 2 && std::abs(p.z - center.z) < size.z / 2;
}

class NavScene : public ::testing::Test {
 protected:
  engine::World& world() { return engine_.world(); }

  // Ground whose walkable top lies at `top`, centred on (x, z).
  engine::Object* ground(float sizeX, float sizeZ, float top = 0, float x = 0, float z = 0) {
    engine::Object* o = world().create("Ground");
    o->setPosition(Vec3(x, top - 0.5f, z));
    auto* s = o->add<engine::NavSurface>();
    s->size = Vec3(sizeX, 1, sizeZ);
    return o;
  }

  engine::Object* obstacle(const Vec3& center, const Vec3& size) {
    engine::Object* o = world().create("Obstacle");
    o->setPosition(center);
    o->add<engine::NavObstacle>()->size = size;
    return o;
  }

  engine::NavAgent* agent(const Vec3& position, float speed = 3.5f, float stoppingDistance = 0) {
    engine::Object* o = world().create("Unit" + std::to_string(++agents_));
    o->setPosition(position);
    auto* a = o->add<engine::NavAgent>();
    a->speed = speed;
    a->stoppingDistance = stoppingDistance;
    return a;
  }

  void build() { ASSERT_TRUE(navigation_.build(world())); }

  void run(double seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) engine_.step(kFrame);
  }

  // Steps frames until `done` or `seconds` have passed; `each` runs after every frame.
  bool runUntil(const std::function<bool()>& done, double seconds, const std::function<void()>& each = {}) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) {
      engine_.step(kFrame);
      if (each) each();
      if (done()) return true;
    }
    return false;
  }

  static bool arrived(const engine::NavAgent* a) {
    return engine::distance(a->object().position(), a->destination()) <= a->stoppingDistance;
  }

  engine::Engine engine_;
  engine::NavigationSystem navigation_{engine_};
  int agents_ = 0;
};

}  // namespace nav_test
