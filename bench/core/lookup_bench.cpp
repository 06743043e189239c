// The world's look-ups that units make every frame (the main camera, every component of a type,
// every object with a tag, the nearest with a tag, the shown flag), each beside the plain scan of
// every object that answers the same, in the same run. A unit is a tagged root with 19 parts below
// it, a few of them hidden; a world also holds one main camera and a canvas-like component per unit.
#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"

namespace {

using namespace engine;

struct Bar : Component {};   // one per unit, as health bars are
struct Part : Component {};  // on every part

bool shownByWalk(const Object* o) {
  for (; o; o = o->parent())
    if (!o->shownSelf()) return false;
  return true;
}

class Battlefield {
 public:
  explicit Battlefield(int units) {
    World& w = engine_.world();
    Object* camera = w.create("Main Camera");
    camera->add<Camera>()->isMain = true;
    for (int u = 0; u < units; ++u) {
      Object* unit = w.create("unit");
      unit->setTag(u % 2 ? "Enemy" : "Knight");
      unit->setPosition({static_cast<float>(u % 100), 0, static_cast<float>(u / 100)});
      unit->add<Bar>();
      Object* parent = unit;
      for (int p = 0; p < 19; ++p) {
        Object* part = w.create("part", p % 4 == 0 ? unit : parent);
        part->add<Part>();
        if (p == 7) part->setShown(false);
        parent = part;
      }
    }
  }
  World& world() { return engine_.world(); }

 private:
  Engine engine_;
};

template <class T>
std::vector<T*> scanAll(const World& world) {
  std::vector<T*> out;
  for (Object* o : world.allObjects()) {
    if (!shownByWalk(o)) continue;
    for (const auto& c : o->components())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

void MainCamera(benchmark::State& state) {
  Battlefield field(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Camera::main());
}

void MainCameraByScan(benchmark::State& state) {
  Battlefield field(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Camera* found = nullptr;
    for (Camera* c : scanAll<Camera>(field.world()))
      if (c->isMain && c->enabled()) {
        found = c;
        break;
      }
    benchmark::DoNotOptimize(found);
  }
}

void AllBars(benchmark::State& state) {
  Battlefield field(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(field.world().findAllComponents<Bar>());
}

void AllBarsByScan(benchmark::State& state) {
  Battlefield field(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(scanAll<Bar>(field.world()));
}

void AllEnemies(benchmark::State& state) {
  Battlefield field(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(field.world().findAllWithTag("Enemy"));
}

void AllEnemiesByScan(benchmark::State& state) {
  Battlefield field(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<Object*> out;
    for (Object* o : field.world().allObjects())
      if (shownByWalk(o) && o->tag() == "Enemy") out.push_back(o);
    benchmark::DoNotOptimize(out);
  }
}

void NearestEnemy(benchmark::State& state) {
  Battlefield field(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(field.world().findNearestWithTag("Enemy", {50, 0, 5}));
}

void NearestEnemyByScan(benchmark::State& state) {
  Battlefield field(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Object* best = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    for (Object* o : field.world().allObjects())
      if (shownByWalk(o) && o->tag() == "Enemy")
        if (const float d = distance({50, 0, 5}, o->position()); d < nearest) {
          nearest = d;
          best = o;
        }
    benchmark::DoNotOptimize(best);
  }
}

// Every part of every unit asks whether it is shown, as the renderer and the frame phases do.
void ShownFlags(benchmark::State& state) {
  Battlefield field(static_cast<int>(state.range(0)));
  const std::vector<Object*> all = field.world().allObjects();
  for (auto _ : state) {
    size_t shown = 0;
    for (const Object* o : all) shown += o->shown();
    benchmark::DoNotOptimize(shown);
  }
}

void ShownFlagsByWalk(benchmark::State& state) {
  Battlefield field(static_cast<int>(state.range(0)));
  const std::vector<Object*> all = field.world().allObjects();
  for (auto _ : state) {
    size_t shown = 0;
    for (const Object* o : all) shown += shownByWalk(o);
    benchmark::DoNotOptimize(shown);
  }
}

}  // namespace

BENCHMARK(MainCamera)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(MainCameraByScan)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AllBars)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AllBarsByScan)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AllEnemies)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AllEnemiesByScan)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(NearestEnemy)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(NearestEnemyByScan)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ShownFlags)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ShownFlagsByWalk)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);
