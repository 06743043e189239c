#pragma once
// What one load run is given and what it measures. A run connects its clients, lets them send
// for a warm-up, then measures for a while; `measureStarted` and `measureEnded` are called at the
// edges of the measured window so that the caller can sample the server.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace battlements::bench {

struct LoadConfig {
  uint16_t port = 0;
  size_t rooms = 100;  // two clients each
  size_t threads = 8;
  double warmupSeconds = 2;
  double measureSeconds = 10;
  double sendRate = 30;    // messages a second from each client
  double streamRate = 3;   // stream writes a second from each client
  std::function<void()> measureStarted;
  std::function<void()> measureEnded;
};

struct LoadResult {
  std::vector<double> latencies;  // seconds, in the measured window
  uint64_t delivered = 0;         // timed messages that arrived in the window
  size_t lostClients = 0;         // connections that ended while the clients sent
  std::string error;              // empty when the run could be set up and measured
};

// Two NetClients per room through the room server; the latency is one client's call to its
// room's other client, relayed by the server.
LoadResult runRoomLoad(const LoadConfig& config);

// Bare ENet clients against an echo server; the latency is the round trip to the echo.
LoadResult runEchoLoad(const LoadConfig& config);
// The echo server: `workers` threads, each with its own host on one port; runs until SIGINT or
// SIGTERM.
int runEchoServer(size_t workers);

}  // namespace battlements::bench
