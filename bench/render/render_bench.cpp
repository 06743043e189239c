// 500 units of five primitive parts each on a textured field, drawn off-screen at 1280 x 720 by the
// renderer at several quality levels, beside the reference loop drawing bare cubes. Each frame
// ends with glFinish, so the figures are whole frames of the software renderer.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/offscreen_context.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_components.h"
#include "engine/render/render_system.h"
#include "heap_count.h"
#include "reference_cubes.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kUnits = 500;

using namespace engine;

// Makes a child of `unit` named after its mesh. Position and scale are local, so they are relative
// to the unit and follow its placement and heading.
void part(World& world, Object* unit, const char* mesh, Vec3 at, Vec3 scale, Color color) {
  Object* o = world.create(mesh, unit);
  o->setLocalPosition(at);
  o->setLocalScale(scale);
  auto* r = o->add<MeshRenderer>();
  r->mesh = mesh;
  r->setColor(color);
}

void buildBattlefield(World& world) {
  Object* camera = world.create("Main Camera");
  camera->setPosition({0, 55, -60});
  camera->lookAt({0, 0, -3});
  camera->add<Camera>()->isMain = true;
  world.create("Sun")->add<Light>()->object().setRotation(fromEuler({50, 30, 0}));
  Object* ground = world.create("Ground");
  ground->setLocalScale({10, 1, 8});
  auto* g = ground->add<MeshRenderer>();
  g->mesh = "plane";
  g->materials[0].texture = "grass";
  g->materials[0].tiling = {10, 8};
  for (int i = 0; i < kUnits; ++i) {
    Object* unit = world.create("Unit");
    // A grid of 25 columns by 20 rows, 3 apart. Unit 0 stands at x = -36, z = -30 and unit 499
    // (column 24, row 19) at x = 36, z = 27. The divisions are on integers and must stay inside
    // the casts.
    unit->setPosition({static_cast<float>(i % 25 - 12) * 3.0f, 0, static_cast<float>(i / 25 - 10) * 3.0f});
    // 37 shares no factor with 360, so the first 360 units all get different headings: unit 10
    // turns to 370 % 360 = 10 degrees.
    unit->setRotation(fromEuler({0, static_cast<float>(i * 37 % 360), 0}));
    // With an odd number of columns the teams alternate along rows and columns alike: unit 0 is
    // blue, and both unit 1 beside it and unit 25 behind it are red.
    const Color team = i % 2 ? Color{0.8f, 0.2f, 0.15f, 1} : Color{0.2f, 0.3f, 0.8f, 1};
    part(world, unit, "capsule", {0, 1, 0}, {0.6f, 0.5f, 0.6f}, team);
    part(world, unit, "sphere", {0, 1.85f, 0}, {0.5f, 0.5f, 0.5f}, {0.9f, 0.75f, 0.6f, 1});
    part(world, unit, "cylinder", {-0.42f, 1.1f, 0}, {0.2f, 0.35f, 0.2f}, team);
    part(world, unit, "cylinder", {0.42f, 1.1f, 0}, {0.2f, 0.35f, 0.2f}, team);
    part(world, unit, "cube", {0.55f, 1.1f, 0.5f}, {0.08f, 0.08f, 1.1f}, {0.7f, 0.7f, 0.75f, 1});
  }
}

OffscreenContext& context() {
  // Made on the first call and shared by the benchmarks after that. A failure ends the process,
  // since nothing here can draw without a context.
  static std::unique_ptr<OffscreenContext> c = [] {
    std::string error;
    auto made = OffscreenContext::create(buildGlFlavor(), error);
    if (!made) {
      std::cerr << "no off-screen GL context: " << error << "\n";
      std::exit(1);
    }
    return made;
  }();
  return *c;
}

// The argument is the quality level, which also picks the label. The benchmark library may call
// this function several times while it settles on an iteration count, so the engine, renderer and
// scene are built afresh on each call, outside the timed loop.
void BM_Units500(benchmark::State& state) {
  context();
  registerCameraComponents();
  registerRenderComponents();
  QualitySettings::setLevel(static_cast<int>(state.range(0)));
  state.SetLabel(QualitySettings::levels()[static_cast<size_t>(state.range(0))].name);
  EngineConfig config;
  config.screenWidth = kWidth;
  config.screenHeight = kHeight;
  Engine engine(config);
  std::string error;
  auto renderer = RenderSystem::create(RenderSystem::Output::Offscreen, error);
  if (!renderer) {
    // The error is reported on this run, and returning here keeps the timed loop from being
    // entered.
    state.SkipWithError(error.c_str());
    return;
  }
  // The engine gets a bare pointer while this function keeps ownership, so the renderer has to
  // live through every step below.
  engine.addSystem(renderer.get());
  buildBattlefield(engine.world());
  for (int warm = 0; warm < 3; ++warm) engine.step(1.0 / 60);  // shaders and textures made on first use
  // Drains the warm-up's pending GL work, which would otherwise be charged to the first timed
  // frame.
  glFinish();
  // Read after the scene and the warm-up, so that their allocations stay out of the average.
  const long before = bench::heapAllocations();
  for (auto _ : state) {
    engine.step(1.0 / 60);
    glFinish();
  }
  // These counts describe the last frame drawn, whereas allocsPerFrame is a mean over the timed
  // loop: 600 allocations in 300 iterations show as 2.
  const FrameCounts& counts = renderer->lastFrame();
  state.counters["drawCalls"] = counts.drawCalls;
  state.counters["instances"] = counts.instances;
  state.counters["shadowCasters"] = counts.shadowCasters;
  state.counters["allocsPerFrame"] =
      static_cast<double>(bench::heapAllocations() - before) / static_cast<double>(state.iterations());
  engine.world().clearScene();
}
// The arguments are quality levels. Real time is used because CPU time is by default that of the
// calling thread and would miss work done on other threads.
BENCHMARK(BM_Units500)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

// The reference's scene through the engine: the same cubes, camera and screen, no ground.
void BM_RendererCubes(benchmark::State& state) {
  context();
  registerCameraComponents();
  registerRenderComponents();
  QualitySettings::setLevel(0);
  EngineConfig config;
  config.screenWidth = kWidth;
  config.screenHeight = kHeight;
  Engine engine(config);
  std::string error;
  auto renderer = RenderSystem::create(RenderSystem::Output::Offscreen, error);
  engine.addSystem(renderer.get());
  World& world = engine.world();
  Object* camera = world.create("Main Camera");
  camera->setPosition({0, 55, -60});
  camera->lookAt({0, 0, -3});
  camera->add<Camera>()->isMain = true;
  world.create("Sun")->add<Light>()->shadows = false;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    Object* cube = world.create("Cube");
    // Layers of 500 cubes, stacked 1 apart from y = 0.5. Cube 1234 is in column 9, row 49 % 20 = 9
    // and layer 2, so it sits at (-9, 2.5, -3).
    cube->setPosition({static_cast<float>(i % 25 - 12) * 3.0f, 0.5f + static_cast<float>(i / 500),
                       static_cast<float>(i / 25 % 20 - 10) * 3.0f});
    cube->add<MeshRenderer>()->setColor({0.8f, 0.3f, 0.2f, 1});
  }
  for (int warm = 0; warm < 3; ++warm) engine.step(1.0 / 60);
  glFinish();
  const long before = bench::heapAllocations();
  for (auto _ : state) {
    engine.step(1.0 / 60);
    glFinish();
  }
  state.counters["drawCalls"] = renderer->lastFrame().drawCalls;
  state.counters["allocsPerFrame"] =
      static_cast<double>(bench::heapAllocations() - before) / static_cast<double>(state.iterations());
  world.clearScene();
}
BENCHMARK(BM_RendererCubes)->Arg(kUnits)->Arg(kUnits * 5)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Needs the context current before the cubes are constructed. One frame is drawn untimed first,
// and drawFrame() waits for completion itself, so no glFinish is needed here.
void BM_ReferenceCubes(benchmark::State& state) {
  context();
  bench::ReferenceCubes cubes(kWidth, kHeight, static_cast<int>(state.range(0)));
  cubes.drawFrame();
  for (auto _ : state) cubes.drawFrame();
}
BENCHMARK(BM_ReferenceCubes)->Arg(kUnits)->Arg(kUnits * 5)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
