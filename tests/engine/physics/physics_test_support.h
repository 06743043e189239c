#pragma once
// A small engine with a physics system, and helpers to build physics objects in code.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace physics_test {

using namespace engine;

inline constexpr double kFrame = 1.0 / 60.0;
inline constexpr float kStep = 1.0f / 60.0f;
inline constexpr float kGravity = -9.81f;

// Records every trigger contact its object is told about.
struct ContactLog : Component {
  std::vector<std::string> entered;  // the other objects' names, in order
  std::function<void(Object& other)> react;
  void onTriggerEnter(Object& other) override {
    entered.push_back(other.name());
    if (react) react(other);
  }
};

// Collects the error lines logged while it lives.
class ErrorLog {
 public:
  ErrorLog() {
    previous_ = log::setSink([this](LogLevel level, std::string_view line) {
      if (level == LogLevel::Error) lines.emplace_back(line);
    });
  }
  ~ErrorLog() { log::setSink(previous_); }
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;
  std::vector<std::string> lines;

 private:
  log::Sink previous_;
};

class PhysicsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerPhysicsComponents(); }

  World& world() { return engine.world(); }
  void frames(int count, double seconds = kFrame) {
    for (int i = 0; i < count; ++i) engine.step(seconds);
  }

  Object* place(const std::string& name, const Vec3& position, Object* parent = nullptr) {
    Object* o = world().create(name, parent);
    o->setPosition(position);
    return o;
  }
  Object* box(const std::string& name, const Vec3& position, const Vec3& size = {1, 1, 1}) {
    Object* o = place(name, position);
    o->add<BoxCollider>()->size = size;
    return o;
  }
  Object* sphere(const std::string& name, const Vec3& position, float radius, bool trigger = false) {
    Object* o = place(name, position);
    auto* s = o->add<SphereCollider>();
    s->radius = radius;
    s->isTrigger = trigger;
    return o;
  }
  // A trigger sphere on a dynamic body: an arrow in flight.
  Object* arrow(const std::string& name, const Vec3& position, const Vec3& velocity, bool gravity = false) {
    Object* o = sphere(name, position, 0.1f, true);
    auto* body = o->add<Rigidbody>();
    body->useGravity = gravity;
    body->setVelocity(velocity);
    return o;
  }

  RaycastHit cast(const Vec3& origin, const Vec3& direction, float maxDistance = Physics::kUnlimited) {
    RaycastHit hit;
    Physics::raycast(Ray{origin, direction}, maxDistance, hit);
    return hit;
  }
  // The name of what a ray hits, or "" for nothing.
  std::string hitName(const Vec3& origin, const Vec3& direction, float maxDistance = Physics::kUnlimited) {
    RaycastHit hit = cast(origin, direction, maxDistance);
    return hit.object ? hit.object->name() : "";
  }

  Engine engine;
  PhysicsSystem physics{engine};
};

}  // namespace physics_test
