// battlements-server: the room server as a process of its own.
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

// One event a line: "time=2024-05-01T12:00:00.123Z level=info msg=..." or the given fields.
void writeEvent(engine::LogLevel level, const battlements::server::LogFields& fields) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // The remainder is the part of a second that time_t drops: 1714564800123 ms gives 123.
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  // Fills the local struct, where plain gmtime would share one static buffer between threads
  // logging at once.
  gmtime_r(&seconds, &utc);
  char stamp[40];
  const size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  // Continues where strftime stopped, after 19 characters for a four-digit year.
  std::snprintf(stamp + length, sizeof stamp - length, ".%03dZ", static_cast<int>(millis));
  const char* name = level == engine::LogLevel::Info ? "info" : level == engine::LogLevel::Warning ? "warn" : "error";
  battlements::server::LogFields line{{"time", stamp}, {"level", name}};
  line.insert(line.end(), fields.begin(), fields.end());
  // The whole line goes out in one call, so lines from different threads do not mix.
  std::fprintf(stderr, "%s\n", battlements::server::logLine(line).c_str());
  std::fflush(stderr);
}

void logWithTime(engine::LogLevel level, std::string_view message) {
  writeEvent(level, {{"msg", std::string(message)}});
}

// Uses the steady clock, so setting the system's time cannot delay or hurry the statistics. Only
// differences between two results mean anything.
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
  // Parsing has finished by now, so a bad option beside --help still exits with 2.
  if (options->help) {
    std::cout << serverUsage();
    return 0;
  }
  if (options->version) {
    std::cout << "battlements-server " << battlements::kVersion << "\n";
    return 0;
  }

  // Installed before the scenes are read, so start-up failures are logged in the same form.
  engine::log::setSink(logWithTime);
  // The signals wait for the main thread alone, which does nothing else: the workers, started
  // after this, inherit the mask.
  sigset_t signals;
  sigemptyset(&signals);
  for (int sig : {SIGINT, SIGTERM, SIGUSR1}) sigaddset(&signals, sig);
  // sigtimedwait needs these signals blocked. Unblocked, any of the three, SIGUSR1 included, would
  // end the process by its default action.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  engine::net::ServerSettings settings = options->settings;
  // An installed server reads the installed game's scenes unless told otherwise.
  std::string assetsDir = options->assetsDir;
  // An explicit --assets wins, then a folder found beside the executable, then the built-in
  // default.
  if (!options->assetsGiven)
    if (auto installed = engine::Assets::besideExecutable(BM_INSTALLED_ASSETS)) assetsDir = installed->string();
  engine::Assets::setRoots({assetsDir});
  // Creates the empty container that the loader fills through the dereference below.
  settings.networkedTemplates.emplace();
  if (!engine::loadNetworkedTemplates(*settings.networkedTemplates, error)) {
    engine::log::error("cannot read the game's scenes under " + assetsDir + ": " + error);
    return 1;
  }
  std::unique_ptr<engine::net::EnetServerHost> host = engine::net::EnetServerHost::open(settings, error);
  if (!host) {
    engine::log::error(error);
    return 1;
  }
  // The port is asked of the host, because a setting of 0 lets the system choose one.
  engine::log::info("listening on " + settings.bindAddress + ":" + std::to_string(host->port()) +
                    " (game version \"" + settings.gameVersion + "\", at most " +
                    std::to_string(settings.maxRooms) + " rooms and " + std::to_string(settings.maxClients) +
                    " clients, " + std::to_string(settings.workers) + " workers, " +
                    std::to_string(settings.networkedTemplates->size()) + " networked templates from " + assetsDir + ")");

  const bool periodic = options->statsIntervalSeconds > 0;
  double nextStats = secondsNow() + options->statsIntervalSeconds;
  for (;;) {
    // Wakes for a signal, or for the next periodic statistics line (else once a day, for nothing).
    const double wait = periodic ? std::max(0.0, nextStats - secondsNow()) : 86400;
    // Splits the wait into whole seconds and nanoseconds: 2.25 becomes 2 and 250000000.
    timespec timeout{static_cast<time_t>(wait), static_cast<long>((wait - std::floor(wait)) * 1e9)};
    // Returns -1 on timeout, which matches no signal below and leaves the decision to the clock.
    const int sig = sigtimedwait(&signals, nullptr, &timeout);
    if (sig == SIGINT || sig == SIGTERM) break;
    const bool due = periodic && secondsNow() >= nextStats;
    // Steps from the planned time and not from now, so lateness does not add up: due at 100 and
    // woken at 100.4, the next line is still due at 160 with an interval of 60.
    if (due) nextStats += options->statsIntervalSeconds;
    if (due || sig == SIGUSR1) writeEvent(engine::LogLevel::Info, battlements::server::statsEvent(host->snapshot()));
  }
  engine::log::info("stopping: telling " + std::to_string(host->snapshot().clients) + " clients");
  host->shutdown();
  // The host object outlives its shutdown, so this snapshot holds the final counters.
  engine::log::info("stopped; " + host->snapshot().stats.summary());
  return 0;
}
