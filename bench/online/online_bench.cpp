// The online battle as two players play it, both games in this process over the in-process room
// server: "Start Menu", matchmaking, "Online lobby", "Online battle", then an army on each side
// deployed through the master client's castles and fighting. The master client runs every unit;
// the client shows what it is streamed.
#include <benchmark/benchmark.h>

#include <time.h>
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
#include "engine/net/in_process_network.h"
#include "engine/net/net_client.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/online/castle_multiplayer.h"
#include "game/online/unit.h"
#include "heap_count.h"
#include "options.h"
#include "session.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

double threadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A fresh preference file per device, with the player's name already given.
app::Options deviceOptions(const std::string& name) {
  static int runs = 0;
  app::Options o;
  o.mode = app::Options::Mode::Headless;
  o.scene = "Start Menu";
  o.prefsPath = (std::filesystem::temp_directory_path() /
                 ("bm_online_bench_" + std::to_string(::getpid()) + "_" + std::to_string(runs++) + ".sqlite"))
                    .string();
  std::filesystem::remove(o.prefsPath);
  o.sets.push_back({"Username", engine::Value(name)});
  return o;
}

class Device {
 public:
  Device(engine::net::InProcessNetwork& network, int id, const std::string& name)
      : options_(deviceOptions(name)), session_(options_, true, network.device(id)) {
    if (!session_.loadInitialScene()) throw std::runtime_error("\"Start Menu\" does not load");
  }
  ~Device() { std::filesystem::remove(options_.prefsPath); }

  app::Session& session() { return session_; }
  engine::World& world() { return session_.engine().world(); }
  engine::net::NetClient& client() { return session_.netClient(); }
  const std::string& scene() { return session_.engine().activeSceneName(); }
  void step() { session_.step(kFrame); }

  // The online menu's battle button.
  void pressBattle() {
    engine::Engine::Scope scope(session_.engine());
    engine::Object* menu = world().findByName("Online menu");
    std::string error;
    if (!menu || !engine::invokeOperation(*menu, "MainMenu", "Battle", {}, error))
      throw std::runtime_error("no battle button: " + error);
  }
  game::CastleMultiplayer* castle(bool masters) {
    for (game::CastleMultiplayer* c : world().findAllComponents<game::CastleMultiplayer>())
      if (c->isMasterCastle() == masters) return c;
    return nullptr;
  }
  bool started() {
    engine::Engine::Scope scope(session_.engine());
    const auto castles = world().findAllComponents<game::CastleMultiplayer>();
    return castles.size() == 2 && std::all_of(castles.begin(), castles.end(), [](auto* c) { return bool(c->gameUI); });
  }
  size_t units() {
    engine::Engine::Scope scope(session_.engine());
    return world().findAllComponents<game::Unit>().size();
  }
  size_t objects() { return world().allObjects().size(); }
  // Canvases laid out again at the last frame's render (the others kept their layout).
  size_t canvasesLaidOut() { return session_.engine().system<engine::ui::UiSystem>()->canvasesLaidOut(); }
  size_t canvases() {
    engine::Engine::Scope scope(session_.engine());
    return world().findAllComponents<engine::ui::Canvas>().size();
  }

 private:
  app::Options options_;
  app::Session session_;
};

// The room server's caps are for players on the internet; here both armies are deployed at once
// by one client, so they are raised well past what the battle asks of it.
engine::net::ServerSettings benchServer() {
  engine::net::ServerSettings s;
  s.maxObjectsPerClient = 100000;
  s.maxObjectsPerRoom = 200000;
  s.maxMessagesPerSecond = 1e7;
  s.maxStreamBytesPerClient = s.maxStreamBytesPerRoom = 1u << 30;
  return s;
}

class Match {
 public:
  Match() : network_(benchServer()), master_(network_, 0, "Master"), client_(network_, 1, "Client") {
    frames(12);
    master_.pressBattle();
    for (int i = 0; i < 120 && master_.scene() != "Online lobby"; ++i) frames(1);
    client_.pressBattle();
    for (int i = 0; i < 300 && !(master_.started() && client_.started()); ++i) frames(1);
    if (!master_.started() || !client_.started() || !master_.client().isMasterClient())
      throw std::runtime_error("the match does not start");
  }

  // Two armies of `units` / 2 swordsmen, 1.2 m apart, deployed as the master client deploys its
  // own troops and the client's on request, their fronts 4 m apart across the middle.
  void deployArmies(int units) {
    engine::Engine::Scope scope(master_.session().engine());
    const int half = units / 2;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(half))));
    constexpr float kSpacing = 1.2f;
    const float reach = kSpacing * static_cast<float>(side - 1);
    for (bool masters : {true, false}) {
      game::CastleMultiplayer* castle = master_.castle(masters);
      const float towardCastle = castle->object().position().x > 0 ? 1.0f : -1.0f;
      const float front = towardCastle * 2;
      for (int i = 0; i < (masters ? half : units - half); ++i) {
        const float x = front + towardCastle * kSpacing * static_cast<float>(i / side);
        const float z = -reach / 2 + kSpacing * static_cast<float>(i % side);
        castle->SpawnUnit({x, 0.25f, z}, masters, 0);
      }
    }
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  // One frame of both devices, the server's clock moved on with them: how long the measured
  // device's step took and how many heap allocations it made.
  struct Timed {
    double seconds = 0;
    double cpuSeconds = 0;  // of this thread: what other processes on a shared machine leave out
    long allocations = 0;
    size_t canvasesLaidOut = 0;
  };
  Timed step(const Device* measured = nullptr) {
    Timed timed;
    for (Device* device : {&master_, &client_}) {
      const long before = bench::heapAllocations();
      const double cpuStart = threadCpuSeconds();
      const auto start = std::chrono::steady_clock::now();
      device->step();
      if (device == measured)
        timed = {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                 threadCpuSeconds() - cpuStart, bench::heapAllocations() - before, device->canvasesLaidOut()};
    }
    network_.setTime(now_ += kFrame);
    return timed;
  }
  Device& master() { return master_; }
  Device& client() { return client_; }

 private:
  double now_ = 0;
  engine::net::InProcessNetwork network_;  // outlives both devices
  Device master_;
  Device client_;
};

// The frame step of one device with `units` fighting, both devices stepped alternately; only the
// measured device's step is timed. The counters say what its world held and how many heap
// allocations its step made.
void stepWithArmies(benchmark::State& state, bool timeMaster) {
  const int units = static_cast<int>(state.range(0));
  Match match;
  match.deployArmies(units);
  match.frames(900);  // 15 s in: the fronts have met, units die and pick new targets
  Device& measured = timeMaster ? match.master() : match.client();
  long allocations = 0;
  size_t laidOut = 0;
  double cpuSeconds = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const Match::Timed timed = match.step(&measured);
    state.SetIterationTime(timed.seconds);
    cpuSeconds += timed.cpuSeconds;
    allocations += timed.allocations;
    laidOut += timed.canvasesLaidOut;
    ++frames;
  }
  state.counters["cpu_ms_per_step"] = 1000 * cpuSeconds / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["layouts_per_step"] = static_cast<double>(laidOut) / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["canvases"] = static_cast<double>(measured.canvases());
  state.counters["units_left"] = static_cast<double>(measured.units());
  state.counters["objects"] = static_cast<double>(measured.objects());
}

void BM_OnlineMasterStep(benchmark::State& state) { stepWithArmies(state, true); }
void BM_OnlineClientStep(benchmark::State& state) { stepWithArmies(state, false); }

BENCHMARK(BM_OnlineMasterStep)->Arg(1000)->Iterations(240)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnlineClientStep)->Arg(1000)->Iterations(240)->UseManualTime()->Unit(benchmark::kMillisecond);

// The usual console lines, then one table with the master client's step beside the client's.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  TableReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const std::string name = r.benchmark_name();
      const size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      Row& row = rows_[std::stol(name.substr(slash + 1))];
      const auto counter = [&](const char* c) { return r.counters.count(c) ? r.counters.at(c).value : 0.0; };
      Side& side = name.rfind("BM_OnlineMasterStep", 0) == 0 ? row.master : row.client;
      side = {r.GetAdjustedRealTime(), counter("cpu_ms_per_step"), counter("allocs_per_step"),
              counter("layouts_per_step"), counter("canvases"), counter("objects"), counter("units_left")};
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n| units | master step (wall / CPU) | allocations per step | canvases laid out per step | client step (wall / CPU) | allocations per step | canvases laid out per step | canvases (master) | objects (master) | units left |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& [units, row] : rows_)
      std::printf("| %ld | %.2f / %.2f ms | %.0f | %.1f | %.2f / %.2f ms | %.0f | %.1f | %.0f | %.0f | %.0f |\n", units,
                  row.master.ms, row.master.cpuMs, row.master.allocations, row.master.layouts, row.client.ms,
                  row.client.cpuMs, row.client.allocations, row.client.layouts, row.master.canvases,
                  row.master.objects, row.master.unitsLeft);
  }

 private:
  struct Side {
    double ms = 0, cpuMs = 0, allocations = 0, layouts = 0, canvases = 0, objects = 0, unitsLeft = 0;
  };
  struct Row {
    Side master, client;
  };
  std::map<long, Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  TableReporter reporter;
  try {
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_online: %s\n", e.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
