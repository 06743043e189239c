// What navigation costs per frame in a battle: a 300 x 120 m field with castle-like obstacles, half
// the units at each end walking to the other, 2 % of them given a new destination each frame.
// Figures in RESULTS.md.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_obstacle.h"
#include "engine/nav/nav_surface.h"
#include "engine/nav/navigation_system.h"

namespace {

using namespace engine;

constexpr float kFieldLength = 300;  // x
constexpr float kFieldWidth = 120;   // z
constexpr double kFrame = 1.0 / 60.0;
constexpr int kMeasuredFrames = 600;  // 10 s of battle per repetition

struct Unit {
  NavAgent* agent;
  float side;  // -1 starts west and walks east; +1 the other way
};

class Battle {
 public:
  // `front` is how far from the middle each side's front rank stands [m]: 115 is at the ends,
  // smaller values make the sides meet head on within the measured frames. Each side stands at
  // most half an agent per square metre deep, and inside the field.
  Battle(int units, float front, bool walk = true) : random_(7), walk_(walk) {
    log::setMinimumLevel(LogLevel::Warning);
    World& world = engine_.world();
    Object* ground = world.create("Battle ground");
    ground->setPosition({0, -0.5f, 0});
    ground->add<NavSurface>()->size = {kFieldLength, 1, kFieldWidth};
    // Each castle: a wall with a gate in the middle and a tower at each end; rocks in the field.
    for (float x : {-135.0f, 135.0f}) {
      addObstacle({x, 3, -17}, {4, 6, 30});
      addObstacle({x, 3, 17}, {4, 6, 30});
      addObstacle({x, 5, -34}, {8, 10, 8});
      addObstacle({x, 5, 34}, {8, 10, 8});
    }
    for (const Vec3& rock : {Vec3(0, 1, 0), Vec3(-50, 1, 30), Vec3(50, 1, -30), Vec3(-40, 1, -35), Vec3(40, 1, 35)})
      addObstacle(rock, {8, 2, 8});
    navigation_ = std::make_unique<NavigationSystem>(engine_);
    navigation_->build(world);

    const float depth = std::max(15.0f, static_cast<float>(units) / 2 / (kFieldWidth - 6) / 0.5f);
    front = std::min(front, kFieldLength / 2 - 3 - depth);
    Object* parent = world.create("Characters");
    for (int i = 0; i < units; ++i) {
      const float side = i % 2 == 0 ? -1.0f : 1.0f;
      Object* o = world.create("unit", parent);
      o->setPosition({side * (front + uniform(0, depth)), 0, uniform(-kFieldWidth / 2 + 3, kFieldWidth / 2 - 3)});
      NavAgent* a = o->add<NavAgent>();
      a->stoppingDistance = 2;
      units_.push_back({a, side});
      // The whole side first marches on the other castle's gate: one shared destination.
      if (walk_) a->setDestination({-side * 128, 0, 0});
    }
  }

  void frame() {
    // 2 % re-targeted: somewhere near the other end, different for each.
    for (size_t n = walk_ ? units_.size() / 50 : 0; n > 0; --n) {
      const Unit& u = units_[pick_(random_) % units_.size()];
      u.agent->setDestination({-u.side * uniform(90, 125), 0, uniform(-kFieldWidth / 2 + 3, kFieldWidth / 2 - 3)});
    }
    engine_.step(kFrame);
  }

 private:
  void addObstacle(const Vec3& center, const Vec3& size) {
    Object* o = engine_.world().create("castle");
    o->setPosition(center);
    o->add<NavObstacle>()->size = size;
  }
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }

  Engine engine_;
  std::unique_ptr<NavigationSystem> navigation_;
  std::vector<Unit> units_;
  std::mt19937 random_;
  bool walk_;
  std::uniform_int_distribution<size_t> pick_;
};

void BM_NavFrame(benchmark::State& state) {
  Battle battle(static_cast<int>(state.range(0)), static_cast<float>(state.range(1)));
  for (int i = 0; i < 60; ++i) battle.frame();  // everyone planned and under way
  for (auto _ : state) battle.frame();
  state.counters["units"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_NavFrame)
    ->ArgNames({"units", "front"})
    ->Args({500, 115})
    ->Args({2000, 115})
    ->Args({5000, 115})
    ->Args({16000, 115})
    ->Args({2000, 10})
    ->Args({5000, 10})
    ->Iterations(kMeasuredFrames)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The same field with the units standing, no destination: the frame's floor.
void BM_NavStanding(benchmark::State& state) {
  Battle battle(static_cast<int>(state.range(0)), 115, false);
  for (int i = 0; i < 60; ++i) battle.frame();
  for (auto _ : state) battle.frame();
}
BENCHMARK(BM_NavStanding)
    ->ArgName("units")
    ->Arg(2000)
    ->Iterations(kMeasuredFrames)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_NavBuild(benchmark::State& state) {
  for (auto _ : state) {
    Battle battle(0, 0);
    benchmark::DoNotOptimize(&battle);
  }
}
BENCHMARK(BM_NavBuild)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
