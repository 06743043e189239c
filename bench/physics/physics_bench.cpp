// What the physics costs per frame in a battle: units as capsule colliders moved by game code
// every frame (no bodies), a camera ray, and arrows in flight. Figures in RESULTS.md.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace {

using namespace engine;

constexpr float kFieldLength = 300;  // x
constexpr float kFieldWidth = 120;   // z
constexpr float kUnitSpeed = 3.5f;   // m/s
constexpr double kFrame = 1.0 / 60.0;

struct Unit {
  Object* object;
  float direction;  // +1 or -1 along x
};

// A field with a few castle-like obstacles; half the units at each end walking to the other.
class Battle {
 public:
  Battle(int units, int arrows, float prediction) {
    registerPhysicsComponents();
    PhysicsSettings settings;
    settings.broadphasePrediction = prediction;
    physics_ = std::make_unique<PhysicsSystem>(engine_, settings);
    World& world = engine_.world();
    Object* ground = world.create("Battle ground");
    ground->setLocalScale({kFieldLength / 10, 1, kFieldWidth / 10});
    ground->add<MeshCollider>()->shape = "plane";
    for (float x : {-130.0f, 130.0f})
      for (float z : {-20.0f, 0.0f, 20.0f}) {
        Object* wall = world.create("castle");
        wall->setPosition({x, 5, z});
        wall->add<BoxCollider>()->size = {8, 10, 8};
      }
    Object* parent = world.create("Characters");
    for (int i = 0; i < units; ++i) {
      const bool left = i % 2 == 0;
      Object* o = world.create("unit", parent);
      const float z = -kFieldWidth / 2 + 2 + static_cast<float>((i * 7919) % 1160) / 10;
      const float x = (left ? -1 : 1) * (100 + static_cast<float>(i % 37));
      o->setPosition({x, 1, z});
      o->add<CapsuleCollider>();
      units_.push_back({o, left ? 1.0f : -1.0f});
    }
    for (int i = 0; i < arrows; ++i) {
      Object* o = world.create("arrow");
      auto* trigger = o->add<SphereCollider>();
      trigger->radius = 0.1f;
      trigger->isTrigger = true;
      o->add<Rigidbody>()->mass = 0.75f;
      arrows_.push_back(o);
      relaunch(o, i);
    }
    engine_.step(kFrame);
  }

  void walk() {
    const float stride = kUnitSpeed * static_cast<float>(kFrame);
    for (Unit& u : units_) {
      Vec3 p = u.object->localPosition();
      p.x += u.direction * stride;
      if (std::abs(p.x) > 140) u.direction = -u.direction;
      u.object->setLocalPosition(p);
    }
  }

  // Arrows that fell below the field start again from a unit.
  void rearm() {
    for (size_t i = 0; i < arrows_.size(); ++i)
      if (arrows_[i]->position().y < -1) relaunch(arrows_[i], static_cast<int>(i));
  }

  void frame(bool moving = true) {
    if (moving) walk();
    rearm();
    engine_.step(kFrame);
  }

  Ray cameraRay(int i) const {
    const Vec3 eye{0, 60, -90};
    const Vec3 target{static_cast<float>((i * 37) % 280) - 140, 0, static_cast<float>((i * 53) % 100) - 50};
    return Ray{eye, glm::normalize(target - eye)};
  }

 private:
  void relaunch(Object* o, int i) {
    const Unit& from = units_[static_cast<size_t>(i) % units_.size()];
    o->setPosition(from.object->position() + Vec3(0, 1.5f, 0));
    auto* body = o->get<Rigidbody>();
    body->setVelocity({0, 0, 0});
    body->addForce({550 * from.direction, 120, 0});
  }

  Engine engine_;
  std::unique_ptr<PhysicsSystem> physics_;
  std::vector<Unit> units_;
  std::vector<Object*> arrows_;
};

// One frame: every unit moved, the physics phase (sync, one step, triggers), one camera ray.
void BM_FrameMovedCapsules(benchmark::State& state) {
  Battle battle(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                static_cast<float>(state.range(2)));
  int i = 0;
  for (auto _ : state) {
    battle.frame();
    RaycastHit hit;
    benchmark::DoNotOptimize(Physics::raycast(battle.cameraRay(i++), hit));
  }
}
BENCHMARK(BM_FrameMovedCapsules)
    ->ArgNames({"units", "arrows", "prediction"})
    ->Args({500, 0, 1})
    ->Args({2000, 0, 0})
    ->Args({2000, 0, 1})
    ->Args({2000, 200, 1})
    ->Args({5000, 0, 0})
    ->Args({5000, 0, 1})
    ->Unit(benchmark::kMillisecond);

// The same frame with every unit standing still: what following the objects costs by itself.
void BM_FrameStillCapsules(benchmark::State& state) {
  Battle battle(static_cast<int>(state.range(0)), 0, 1);
  for (auto _ : state) battle.frame(/*moving=*/false);
}
BENCHMARK(BM_FrameStillCapsules)->ArgName("units")->Arg(2000)->Unit(benchmark::kMillisecond);

// One unlimited camera ray onto the field among the moving units.
void BM_CameraRay(benchmark::State& state) {
  Battle battle(static_cast<int>(state.range(0)), 0, 1);
  for (int f = 0; f < 30; ++f) battle.frame();
  int i = 0;
  for (auto _ : state) {
    RaycastHit hit;
    benchmark::DoNotOptimize(Physics::raycast(battle.cameraRay(i++), hit));
  }
}
BENCHMARK(BM_CameraRay)->ArgName("units")->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A unit's walk-area probe: a short ray straight down.
void BM_RayDown(benchmark::State& state) {
  Battle battle(static_cast<int>(state.range(0)), 0, 1);
  for (int f = 0; f < 30; ++f) battle.frame();
  int i = 0;
  for (auto _ : state) {
    RaycastHit hit;
    const Vec3 from{static_cast<float>((i * 37) % 280) - 140, 10, static_cast<float>((i * 53) % 100) - 50};
    ++i;
    benchmark::DoNotOptimize(Physics::raycastDown(from, 20, hit));
  }
}
BENCHMARK(BM_RayDown)->ArgName("units")->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
