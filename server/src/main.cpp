// battlements-server: the room server as a process of its own.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/data/scene_files.h"
#include "engine/net/server/enet_server_host.h"
#include "server_options.h"

namespace {

volatile sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

// Log lines with the local time to the millisecond: "2024-05-01 12:00:00.123 info  ...".
void logWithTime(engine::LogLevel level, std::string_view message) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  const char* name = level == engine::LogLevel::Info ? "info " : level == engine::LogLevel::Warning ? "warn " : "error";
  std::fprintf(stderr, "%s.%03d %s %.*s\n", stamp, static_cast<int>(millis), name,
               static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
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

  engine::log::setSink(logWithTime);
  struct sigaction action {};
  action.sa_handler = requestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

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
    if (options->statsIntervalSeconds > 0 && secondsNow() >= nextStats) {
      nextStats += options->statsIntervalSeconds;
      const auto& server = host->server();
      engine::log::info("rooms " + std::to_string(server.roomCount()) + ", clients " +
                        std::to_string(server.clientCount()) + "; " + server.stats().summary());
    }
  }
  engine::log::info("stopping: telling " + std::to_string(host->server().clientCount()) + " clients");
  host->shutdown();
  engine::log::info("stopped; " + host->server().stats().summary());
  return 0;
}
