// The reference: bare ENet on the same machine, each client's packets echoed straight back by
// as many threads as the room server has workers.
#include <enet/enet.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "engine/net/server/enet_server_host.h"
#include "load_run.h"
#include "socket_waiter.h"
#include "timing.h"

namespace battlements::bench {
namespace {

enum Phase : int { Connect, Warmup, Measure, Stop };

// The sizes of the room load's messages: a call with its time stamp, and a unit's stream.
constexpr size_t kCallBytes = 32;
constexpr size_t kStreamBytes = 48;
constexpr uint8_t kTimedTag = 1;

std::atomic<bool> echoStop{false};  // lock-free, so the signal handler may set it

// As in the room load: while connecting each client is looked at this often; then when its
// socket has something, when it must send, and at least this often for ENet's own timers.
constexpr double kSetupPollSeconds = 0.005;
constexpr double kIdlePollSeconds = 0.05;

struct EchoClient {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  bool connected = false;
  double nextCall = 0;
  double nextStream = 0;
  double wakeAt = 0;
};

void send(EchoClient& c, size_t bytes, bool timed) {
  uint8_t data[kStreamBytes] = {};
  if (timed) {
    data[0] = kTimedTag;
    const int64_t ns = nowNanoseconds();
    std::memcpy(data + 1, &ns, sizeof ns);
  }
  enet_peer_send(c.peer, 0, enet_packet_create(data, bytes, ENET_PACKET_FLAG_RELIABLE));
  enet_host_flush(c.host);
}

void serve(EchoClient& c, int phase, const LoadConfig& config, std::atomic<size_t>& connected, LoadResult& out) {
  ENetEvent event;
  while (enet_host_service(c.host, &event, 0) > 0) {
    if (event.type == ENET_EVENT_TYPE_CONNECT) {
      c.connected = true;
      ++connected;
    } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      c.connected = false;
      ++out.lostClients;
    } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
      if (phase == Measure && event.packet->dataLength == kCallBytes && event.packet->data[0] == kTimedTag) {
        int64_t ns = 0;
        std::memcpy(&ns, event.packet->data + 1, sizeof ns);
        out.latencies.push_back(static_cast<double>(nowNanoseconds() - ns) * 1e-9);
        ++out.delivered;
      }
      enet_packet_destroy(event.packet);
    }
  }
  const double now = nowSeconds();
  c.wakeAt = now + kSetupPollSeconds;
  if (phase < Warmup || !c.connected) return;
  if (now >= c.nextStream) {
    c.nextStream = std::max(c.nextStream + 1 / config.streamRate, now);
    send(c, kStreamBytes, false);
  }
  if (now >= c.nextCall) {
    c.nextCall = std::max(c.nextCall + 1 / config.sendRate, now);
    send(c, kCallBytes, true);
  }
  c.wakeAt = std::min({c.nextCall, c.nextStream, now + kIdlePollSeconds});
}

void runClients(std::vector<EchoClient>& clients, const LoadConfig& config, std::atomic<int>& phase,
                std::atomic<size_t>& connected, LoadResult& out) {
  SocketWaiter waiter;
  for (size_t i = 0; i < clients.size(); ++i) waiter.add(static_cast<int>(clients[i].host->socket), i);
  std::vector<size_t> ready;
  double wakeAt = 0;
  while (phase != Stop) {
    waiter.wait(wakeAt, ready);
    const int phaseNow = phase;
    for (size_t i : ready) serve(clients[i], phaseNow, config, connected, out);
    const double now = nowSeconds();
    wakeAt = now + kSetupPollSeconds;
    for (EchoClient& c : clients) {
      if (c.wakeAt <= now) serve(c, phaseNow, config, connected, out);
      wakeAt = std::min(wakeAt, c.wakeAt);
    }
  }
}

}  // namespace

LoadResult runEchoLoad(const LoadConfig& config) {
  LoadResult total;
  if (!engine::net::initialiseEnet()) {
    total.error = "ENet could not be initialised";
    return total;
  }
  std::vector<std::vector<EchoClient>> perThread(config.threads);
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = config.port;
  for (size_t i = 0; i < 2 * config.rooms; ++i) {
    EchoClient c;
    c.host = enet_host_create(nullptr, 1, 1, 0, 0);
    c.peer = enet_host_connect(c.host, &address, 1, 0);
    const double offset = static_cast<double>(i % 97) / 97;
    c.nextCall = offset / config.sendRate;
    c.nextStream = offset / config.streamRate;
    perThread[i % config.threads].push_back(c);
  }
  std::atomic<int> phase{Connect};
  std::atomic<size_t> connected{0};
  std::vector<LoadResult> results(config.threads);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < config.threads; ++t)
    threads.emplace_back([&, t] { runClients(perThread[t], config, phase, connected, results[t]); });

  if (!waitUntil([&] { return connected == 2 * config.rooms; }, [] { return false; }, 30)) {
    total.error = "the echo clients did not all connect";
  } else {
    phase = Warmup;
    sleepSeconds(config.warmupSeconds);
    config.measureStarted();
    phase = Measure;
    sleepSeconds(config.measureSeconds);
    phase = Warmup;
    config.measureEnded();
  }
  phase = Stop;
  for (std::thread& t : threads) t.join();
  for (size_t t = 0; t < config.threads; ++t) {
    total.latencies.insert(total.latencies.end(), results[t].latencies.begin(), results[t].latencies.end());
    total.delivered += results[t].delivered;
    total.lostClients += results[t].lostClients;
    for (EchoClient& c : perThread[t]) {
      enet_peer_disconnect_now(c.peer, 0);
      enet_host_destroy(c.host);
    }
  }
  return total;
}

namespace {

// One echo worker's host on the shared port (SO_REUSEPORT, as the room server's workers).
ENetHost* openEchoHost(ENetAddress& address) {
  ENetHost* host = enet_host_create(nullptr, 4000, 1, 0, 0);
  const int one = 1;
  if (!host) return nullptr;
  if (setsockopt(host->socket, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0 ||
      enet_socket_bind(host->socket, &address) != 0) {
    enet_host_destroy(host);
    return nullptr;
  }
  // The same socket buffers as the room server's.
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 4 * 1024 * 1024);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 4 * 1024 * 1024);
  ENetAddress bound{};
  enet_socket_get_address(host->socket, &bound);
  address.port = bound.port;  // the next workers join the port chosen for the first
  return host;
}

// The room server's own loop, without the rooms.
void echo(ENetHost* host) {
  while (!echoStop) {
    ENetEvent event;
    int result = enet_host_service(host, &event, 50);
    for (int handled = 0; result > 0 && handled < 4096; ++handled) {
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_peer_send(event.peer, 0, event.packet);
      result = enet_host_check_events(host, &event);
      if (result == 0) result = enet_host_service(host, &event, 0);
    }
    enet_host_flush(host);
  }
}

}  // namespace

int runEchoServer(size_t workers) {
  struct sigaction action {};
  action.sa_handler = [](int) { echoStop = true; };
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  if (!engine::net::initialiseEnet()) return 1;
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = 0;
  std::vector<ENetHost*> hosts;
  for (size_t i = 0; i < workers; ++i) {
    ENetHost* host = openEchoHost(address);
    if (!host) return 1;
    hosts.push_back(host);
  }
  std::fprintf(stderr, "listening on 127.0.0.1:%u\n", address.port);
  std::fflush(stderr);
  std::vector<std::thread> threads;
  for (ENetHost* host : hosts) threads.emplace_back(echo, host);
  for (std::thread& t : threads) t.join();
  for (ENetHost* host : hosts) enet_host_destroy(host);
  return 0;
}

}  // namespace battlements::bench
