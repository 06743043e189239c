// battlements-server: the room server as a process of its own.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "battlements/version.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/data/scene_files.h"
#include "engine/net/server/enet_server_host.h"
#include "server_options.h"
#include "stats_event.h"

namespace {

volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t statsRequested = 0;

// Handlers only set flags; the main loop does the work.
void requestStop(int) { stopRequested = 1; }
void requestStats(int) { statsRequested = 1; }

// One event a line: "time=2024-05-01T12:00:00.123Z level=info msg=..." or the given fields.
void writeEvent(engine::LogLevel level, const battlements::server::LogFields& fields) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[40];
  const size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(stamp + length, sizeof stamp - length, ".%03dZ", static_cast<int>(millis));
  const char* name = level == engine::LogLevel::Info ? "info" : level == engine::LogLevel::Warning ? "warn" : "error";
  battlements::server::LogFields line{{"time", stamp}, {"level", name}};
  line.insert(line.end(), fields.begin(), fields.end());
  std::fprintf(stderr, "%s\n", battlements::server::logLine(line).c_str());
  std::fflush(stderr);
}

void logWithTime(engine::LogLevel level, std::string_view message) {
  writeEvent(level, {{"msg", std::string(message)}});
}

double secondsNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace battlements::server;
  std::string error;
  const std::optional<ServerOptions> options =
      parseServerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "battlements-server: " << error << "\nTry battlements-server --help.\n";
    return 2;
  }
  if (options->help) {
    std::cout << serverUsage();
    return 0;
  }
  if (options->version) {
    std::cout << "battlements-server " << battlements::kVersion << "\n";
    return 0;
  }

  engine::log::setSink(logWithTime);
  struct sigaction action {};
  action.sa_handler = requestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  action.sa_handler = requestStats;
  sigaction(SIGUSR1, &action, nullptr);

  engine::net::ServerSettings settings = options->settings;
  engine::Assets::setRoots({options->assetsDir});
  settings.networkedTemplates.emplace();
  if (!engine::loadNetworkedTemplates(*settings.networkedTemplates, error)) {
    engine::log::error("cannot read the game's scenes under " + options->assetsDir + ": " + error);
    return 1;
  }
  std::unique_ptr<engine::net::EnetServerHost> host = engine::net::EnetServerHost::open(settings, error);
  if (!host) {
    engine::log::error(error);
    return 1;
  }
  engine::log::info("listening on " + settings.bindAddress + ":" + std::to_string(host->port()) +
                    " (game version \"" + settings.gameVersion + "\", at most " +
                    std::to_string(settings.maxRooms) + " rooms and " + std::to_string(settings.maxClients) +
                    " clients, " + std::to_string(settings.networkedTemplates->size()) + " networked templates)");

  double nextStats = secondsNow() + options->statsIntervalSeconds;
  while (!stopRequested) {
    host->service(50);
    const bool periodic = options->statsIntervalSeconds > 0 && secondsNow() >= nextStats;
    if (periodic) nextStats += options->statsIntervalSeconds;
    if (periodic || statsRequested) {
      statsRequested = 0;
      writeEvent(engine::LogLevel::Info, battlements::server::statsEvent(host->server()));
    }
  }
  engine::log::info("stopping: telling " + std::to_string(host->server().clientCount()) + " clients");
  host->shutdown();
  engine::log::info("stopped; " + host->server().stats().summary());
  return 0;
}
