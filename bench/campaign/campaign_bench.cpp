// The campaign battle headless, as the game runs it: scene1 at level 26 with two armies staged
// face to face, fighting, dying and picking targets again. Each step benchmark runs beside the
// same battle with the plain scans ("plain"): every look-up walks every object and its parents,
// and units walk the candidate lists, as before the indexes. Both reach the timed frames the same
// way, so they time the same stretch of the same battle.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/binding.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "game/campaign/army_staging.h"
#include "game/campaign/character.h"
#include "heap_count.h"
#include "options.h"
#include "session.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A fresh preference file per session: every run is a first installation at the asked level.
app::Options battleOptions(const std::string& scene, int level) {
  static int runs = 0;
  app::Options o;
  o.mode = app::Options::Mode::Headless;
  o.scene = scene;
  o.prefsPath = (std::filesystem::temp_directory_path() /
                 ("bm_bench_" + std::to_string(::getpid()) + "_" + std::to_string(runs++) + ".sqlite"))
                    .string();
  std::filesystem::remove(o.prefsPath);
  o.sets.push_back({"CurrentLevel", engine::Value(std::to_string(level))});
  return o;
}

class Battle {
 public:
  explicit Battle(int level) : options_(battleOptions("scene1", level)), session_(options_, true) {
    engine::Engine::Scope scope(session_.engine());
    if (!session_.loadInitialScene()) throw std::runtime_error("scene1 does not load");
    step(12);
    std::string error;
    engine::Object* manager = session_.engine().world().findByName("Manager");
    if (!manager || !engine::invokeOperation(*manager, "Manager", "startGame", {}, error))
      throw std::runtime_error("the battle does not start: " + error);
    step(48);
  }
  ~Battle() { std::filesystem::remove(options_.prefsPath); }

  // Two armies of `units` / 2 each, 1.2 m apart, close enough to fight within a second.
  void stageArmies(int units) {
    engine::Engine::Scope scope(session_.engine());
    engine::World& w = session_.engine().world();
    const int half = units / 2;
    const float reach = 1.2f * static_cast<float>(half) / std::max(1.0f, std::ceil(std::sqrt(static_cast<float>(half))));
    game::stageArmy(w, *w.findTemplate("Swordsman"), {-reach / 2 - 2, 0, 0}, half, 1.2f);
    game::stageArmy(w, *w.findTemplate("Enemy swordsman"), {reach / 2 + 2, 0, 0}, units - half, 1.2f);
  }
  void stage(const char* templateName, const engine::Vec3& centre, int count, float spacing) {
    engine::Engine::Scope scope(session_.engine());
    engine::World& w = session_.engine().world();
    game::stageArmy(w, *w.findTemplate(templateName), centre, count, spacing);
  }
  void usePlainScans(bool on) {
    engine::Engine::Scope scope(session_.engine());
    session_.engine().world().setPlainScans(on);
    game::Character::plainTargetScans = on;
  }
  void step(int frames) {
    for (int i = 0; i < frames; ++i) session_.step(kFrame);
  }
  size_t units() {
    engine::Engine::Scope scope(session_.engine());
    return session_.engine().world().findAllComponents<game::Character>().size();
  }
  size_t objects() { return session_.engine().world().allObjects().size(); }

 private:
  app::Options options_;
  app::Session session_;
};

// The frame step with `units` fighting; the counters say what the world held and how many heap
// allocations a step made.
void stepWithArmies(benchmark::State& state, bool plainScans) {
  const int units = static_cast<int>(state.range(0));
  Battle battle(26);
  battle.stageArmies(units);
  battle.step(270);  // past the first contact and the first deaths: every step now fights, dies, re-targets
  // The indexes answer exactly as the scans do, so the battle is the same from here either way.
  battle.usePlainScans(plainScans);
  const long allocationsBefore = bench::heapAllocations();
  int64_t frames = 0;
  for (auto _ : state) {
    battle.step(1);
    ++frames;
  }
  state.counters["allocs_per_step"] =
      static_cast<double>(bench::heapAllocations() - allocationsBefore) / static_cast<double>(std::max<int64_t>(frames, 1));
  battle.usePlainScans(false);
  state.counters["units_left"] = static_cast<double>(battle.units());
  state.counters["objects"] = static_cast<double>(battle.objects());
}

void BM_CampaignStep(benchmark::State& state) { stepWithArmies(state, false); }
void BM_CampaignStepPlainScans(benchmark::State& state) { stepWithArmies(state, true); }

// The same number of frames for both, so that both see the same stretch of the battle.
BENCHMARK(BM_CampaignStep)->Arg(100)->Arg(1000)->Arg(2000)->Iterations(240)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CampaignStepPlainScans)->Arg(100)->Arg(1000)->Arg(2000)->Iterations(240)->Unit(benchmark::kMillisecond);
// At 10,000 a frame with the plain scans takes seconds: fewer frames for both.
BENCHMARK(BM_CampaignStep)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CampaignStepPlainScans)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);

// A whole level-26 battle for ten minutes of game time: the level's waves against a staged army
// of 150 troops. The counter is game seconds per wall second.
void BM_Level26TenMinutes(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Battle battle(26);
    battle.stage("Swordsman", {-30, 0, 0}, 100, 1.5f);
    battle.stage("Archer", {-40, 0, 0}, 50, 1.5f);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    battle.step(static_cast<int>(600 / kFrame));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["game_s_per_wall_s"] = 600 / wall;
    state.counters["units_left"] = static_cast<double>(battle.units());
  }
}
BENCHMARK(BM_Level26TenMinutes)->Iterations(1)->Unit(benchmark::kSecond);

// From nothing to the first frame of "menu": the engine, its systems, the scene and one step.
void BM_StartToMenu(benchmark::State& state) {
  for (auto _ : state) {
    const app::Options options = battleOptions("menu", 1);
    {
      app::Session session(options, true);
      if (!session.loadInitialScene()) state.SkipWithError("menu does not load");
      session.step(kFrame);
      state.PauseTiming();
    }
    std::filesystem::remove(options.prefsPath);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToMenu)->Iterations(10)->Unit(benchmark::kMillisecond);

// The battle scene's load into a running game.
void BM_LoadScene1(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const app::Options options = battleOptions("scene1", 26);
    {
      app::Session session(options, true);
      state.ResumeTiming();
      if (!session.loadInitialScene()) state.SkipWithError("scene1 does not load");
      state.PauseTiming();
    }
    std::filesystem::remove(options.prefsPath);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadScene1)->Iterations(10)->Unit(benchmark::kMillisecond);

// The usual console lines, then one table that sets each step beside its plain-scan reference.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  TableReporter() : ConsoleReporter(OO_Tabular) {}  // plain text: the output goes to files and logs
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const std::string name = r.benchmark_name();
      const double ms = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kSecond ? 1000.0 : 1.0);
      const auto counter = [&](const char* c) { return r.counters.count(c) ? r.counters.at(c).value : 0.0; };
      if (const size_t slash = name.find('/'); name.rfind("BM_CampaignStep", 0) == 0 && slash != std::string::npos) {
        Step& row = steps_[std::stol(name.substr(slash + 1))];
        (name.rfind("BM_CampaignStepPlainScans", 0) == 0 ? row.plainMs : row.ms) = ms;
        if (name.rfind("BM_CampaignStepPlainScans", 0) != 0) {
          row.allocations = counter("allocs_per_step");
          row.objects = counter("objects");
        }
      } else if (name.rfind("BM_Level26TenMinutes", 0) == 0) {
        battleSeconds_ = ms / 1000;
        battleRate_ = counter("game_s_per_wall_s");
      } else if (name.rfind("BM_StartToMenu", 0) == 0) {
        menuMs_ = ms;
      } else if (name.rfind("BM_LoadScene1", 0) == 0) {
        sceneMs_ = ms;
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n| units | step | step with plain scans | faster | allocations per step | objects |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const auto& [units, row] : steps_)
      std::printf("| %ld | %.2f ms | %.2f ms | %.1fx | %.0f | %.0f |\n", units, row.ms, row.plainMs,
                  row.ms > 0 ? row.plainMs / row.ms : 0.0, row.allocations, row.objects);
    if (battleSeconds_ > 0)
      std::printf("\nlevel 26, 10 minutes of game time: %.1f s wall (%.0fx real time)\n", battleSeconds_, battleRate_);
    if (menuMs_ > 0) std::printf("start-up to the first frame of \"menu\": %.0f ms\n", menuMs_);
    if (sceneMs_ > 0) std::printf("load of \"scene1\": %.0f ms\n", sceneMs_);
  }

 private:
  struct Step {
    double ms = 0, plainMs = 0, allocations = 0, objects = 0;
  };
  std::map<long, Step> steps_;
  double battleSeconds_ = 0, battleRate_ = 0, menuMs_ = 0, sceneMs_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
