// net_load: N rooms of two clients through battlements-server, each client calling the other at
// 30/s and writing a stream at 3/s, beside bare ENet clients against an echo server with the same
// traffic and as many threads. Prints relay latency percentiles and the server's CPU and memory,
// for each number of server workers asked for.
//
//   net_load [--rooms 100,1000] [--workers 1] [--seconds 10] [--warmup 2] [--threads 12]
//            [--server PATH] [--older-server yes|no]
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "child_process.h"
#include "load_run.h"
#include "timing.h"

namespace {

using namespace battlements::bench;

// Flags not given keep these defaults, while a list that is given replaces the default list whole.
// main runs each room count with each worker count, so --rooms 100,1000 --workers 1,2 makes four
// table rows.
struct Options {
  std::vector<size_t> rooms{100, 1000};
  std::vector<size_t> workers{1};
  double seconds = 10;
  double warmup = 2;
  size_t threads = 12;
  std::string server = std::string(BM_BINARY_DIR) + "/server/battlements-server";
  // A server built before it had assets and limits per address, for before-and-after figures.
  bool olderServer = false;
};

// The whole text has to be one number above zero: "12x", an empty string and "0" all fail, because
// parsing must stop exactly at the end of the text.
bool parseNumber(const std::string& text, double& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out > 0;
}

// Flags and values come in pairs, and the ++i below consumes the value. On failure the result is
// empty and `error` holds the text main prints before it exits with 2.
std::optional<Options> parse(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) {
      error = flag + " needs a value";
      return std::nullopt;
    }
    const std::string value = argv[++i];
    double number = 0;
    if (flag == "--rooms" || flag == "--workers") {
      const bool rooms = flag == "--rooms";
      std::vector<size_t>& counts = rooms ? o.rooms : o.workers;
      counts.clear();
      std::stringstream list(value);
      for (std::string item; std::getline(list, item, ',');) {
        // 1900 rooms make 3800 clients, which stays below the 4000 clients per address that main
        // passes to the server.
        if (!parseNumber(item, number) || number > (rooms ? 1900 : 64)) {
          error = rooms ? "--rooms takes counts from 1 to 1900, like 100,1000" : "--workers takes counts from 1 to 64, like 1,2,4";
          return std::nullopt;
        }
        counts.push_back(static_cast<size_t>(number));
      }
    } else if (flag == "--seconds" && parseNumber(value, number)) {
      o.seconds = number;
    } else if (flag == "--warmup" && parseNumber(value, number)) {
      o.warmup = number;
    } else if (flag == "--threads" && parseNumber(value, number)) {
      o.threads = static_cast<size_t>(number);
    } else if (flag == "--server") {
      o.server = value;
    } else if (flag == "--older-server" && (value == "yes" || value == "no")) {
      o.olderServer = value == "yes";
    } else {
      error = "bad option " + flag + " " + value;
      return std::nullopt;
    }
  }
  return o;
}

// Gives the path measure needs to start this same binary again as the echo server. readlink writes
// no terminating null, so the string is built from the returned length.
std::string selfPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : "net_load";
}

// When the server never starts listening, only load.error is set and the figures stay at zero, so
// callers check the error first.
struct Measured {
  LoadResult load;
  double cpuPercent = 0;  // of one core, over the measured window
  long peakRssKb = 0;
};

// Runs one load against a fresh server process.
template <class Run>
Measured measure(std::vector<std::string> serverArgv, const Options& o, size_t rooms, Run run) {
  Measured m;
  // A new process for each call keeps the CPU time and memory of one row out of the next.
  ChildProcess server(std::move(serverArgv));
  const std::optional<uint16_t> port = server.waitUntilListening();
  if (!port) {
    m.load.error = "the server did not start: " + server.log();
    return m;
  }
  ProcessUsage before, after;
  double start = 0, end = 0;
  LoadConfig config;
  config.port = *port;
  config.rooms = rooms;
  config.threads = o.threads;
  config.warmupSeconds = o.warmup;
  config.measureSeconds = o.seconds;
  // Both callbacks write to locals of this call by reference, so they must not run after measure
  // returns. Each reads the usage first and the clock second, so the time spent reading shifts
  // both ends of the window alike.
  config.measureStarted = [&] {
    before = server.usage();
    start = nowSeconds();
  };
  config.measureEnded = [&] {
    after = server.usage();
    end = nowSeconds();
  };
  m.load = run(config);
  if (!m.load.error.empty()) {
    const std::string log = server.log();
    // Keeps the last 3000 characters: a log of 5000 is cut from position 2000, a shorter one is
    // kept whole.
    m.load.error += "; the server's last words:\n" + log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  }
  // 5 CPU seconds used in a window of 10 s give 50, and two fully busy cores give 200. If the
  // window never opened and closed, both times are 0 and the result is 0 instead of a division by
  // zero.
  m.cpuPercent = end > start ? 100 * (after.cpuSeconds - before.cpuSeconds) / (end - start) : 0;
  m.peakRssKb = server.usage().peakRssKb;
  return m;
}

std::string ms(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f ms", seconds * 1000);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before parse, which would reject --echo-server as a bad option. This is the child
  // process that measure starts through selfPath, with the worker count as its last argument.
  if (argc == 3 && std::string(argv[1]) == "--echo-server") return runEchoServer(std::stoul(argv[2]));
  std::string error;
  const std::optional<Options> options = parse(argc, argv, error);
  if (!options) {
    std::cerr << "net_load: " << error << "\n";
    return 2;
  }
  std::printf("| rooms | clients | workers | relay p50 | relay p99 | relayed/s | lost | server CPU | server peak RSS "
              "| echo p50 | echo p99 | echoed/s | lost | echo CPU | echo peak RSS |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (size_t rooms : options->rooms) {
    for (size_t workers : options->workers) {
      // The echo load finishes before the relay load begins, so the two never compete for the
      // machine.
      Measured echo = measure({selfPath(), "--echo-server", std::to_string(workers)}, *options, rooms, runEchoLoad);
      if (!echo.load.error.empty()) {
        std::cerr << "net_load: " << rooms << " rooms: " << echo.load.error << "\n";
        return 1;
      }
      // The port is given as 0 because measure learns the real one from waitUntilListening. With
      // --older-server yes these five arguments are all the server gets, so the worker count
      // reaches the echo server alone.
      std::vector<std::string> serverArgv{options->server, "--port", "0", "--stats-interval", "0"};
      // Every client of the load comes from 127.0.0.1, and each creates a "Castle".
      if (!options->olderServer)
        serverArgv.insert(serverArgv.end(), {"--assets", std::string(BM_SOURCE_DIR) + "/bench/net_load/assets",
                                             "--max-clients-per-address", "4000", "--max-connects-per-address",
                                             "100000", "--workers", std::to_string(workers)});
      Measured relay = measure(serverArgv, *options, rooms, runRoomLoad);
      if (!relay.load.error.empty()) {
        std::cerr << "net_load: " << rooms << " rooms: " << relay.load.error << "\n";
        return 1;
      }
      // The values follow the column order of the header printed above. Rates divide by the
      // measured seconds without the warmup: 600000 delivered in 10 s print as 60000. Memory goes
      // from KB to MB by 1024.
      std::printf("| %zu | %zu | %zu | %s | %s | %.0f | %zu | %.1f %% | %.1f MB | %s | %s | %.0f | %zu | %.1f %% | %.1f MB |\n",
                  rooms, 2 * rooms, workers, ms(percentile(relay.load.latencies, 50)).c_str(),
                  ms(percentile(relay.load.latencies, 99)).c_str(),
                  static_cast<double>(relay.load.delivered) / options->seconds, relay.load.lostClients,
                  relay.cpuPercent, static_cast<double>(relay.peakRssKb) / 1024,
                  ms(percentile(echo.load.latencies, 50)).c_str(), ms(percentile(echo.load.latencies, 99)).c_str(),
                  static_cast<double>(echo.load.delivered) / options->seconds, echo.load.lostClients,
                  echo.cpuPercent, static_cast<double>(echo.peakRssKb) / 1024);
      // A row may take a long time, and without the flush finished rows could sit in the buffer
      // when the output goes to a pipe or file.
      std::fflush(stdout);
    }
  }
  return 0;
}
