// The reference: bare ENet on the same machine, each client's packets echoed straight back.
#include <enet/enet.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "engine/net/server/enet_server_host.h"
#include "load_run.h"
#include "timing.h"

namespace battlements::bench {
namespace {

enum Phase : int { Connect, Warmup, Measure, Stop };

// The sizes of the room load's messages: a call with its time stamp, and a unit's stream.
constexpr size_t kCallBytes = 32;
constexpr size_t kStreamBytes = 48;
constexpr uint8_t kTimedTag = 1;

volatile sig_atomic_t echoStop = 0;

struct EchoClient {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  bool connected = false;
  double nextCall = 0;
  double nextStream = 0;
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

void runClients(std::vector<EchoClient>& clients, const LoadConfig& config, std::atomic<int>& phase,
                std::atomic<size_t>& connected, LoadResult& out) {
  while (phase != Stop) {
    const int phaseNow = phase;
    for (EchoClient& c : clients) {
      ENetEvent event;
      while (enet_host_service(c.host, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
          c.connected = true;
          ++connected;
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
          c.connected = false;
          ++out.lostClients;
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          if (phaseNow == Measure && event.packet->dataLength == kCallBytes && event.packet->data[0] == kTimedTag) {
            int64_t ns = 0;
            std::memcpy(&ns, event.packet->data + 1, sizeof ns);
            out.latencies.push_back(static_cast<double>(nowNanoseconds() - ns) * 1e-9);
            ++out.delivered;
          }
          enet_packet_destroy(event.packet);
        }
      }
      if (phaseNow < Warmup || !c.connected) continue;
      const double now = nowSeconds();
      if (now >= c.nextStream) {
        c.nextStream = std::max(c.nextStream + 1 / config.streamRate, now);
        send(c, kStreamBytes, false);
      }
      if (now >= c.nextCall) {
        c.nextCall = std::max(c.nextCall + 1 / config.sendRate, now);
        send(c, kCallBytes, true);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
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

int runEchoServer() {
  struct sigaction action {};
  action.sa_handler = [](int) { echoStop = 1; };
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  if (!engine::net::initialiseEnet()) return 1;
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = 0;
  ENetHost* host = enet_host_create(&address, 4000, 1, 0, 0);
  if (!host) return 1;
  // The same socket buffers as the room server's.
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 4 * 1024 * 1024);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 4 * 1024 * 1024);
  ENetAddress bound{};
  enet_socket_get_address(host->socket, &bound);
  std::fprintf(stderr, "listening on 127.0.0.1:%u\n", bound.port);
  std::fflush(stderr);
  while (!echoStop) {
    ENetEvent event;
    // The room server's own loop, without the rooms.
    int result = enet_host_service(host, &event, 50);
    for (int handled = 0; result > 0 && handled < 4096; ++handled) {
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_peer_send(event.peer, 0, event.packet);
      result = enet_host_check_events(host, &event);
      if (result == 0) result = enet_host_service(host, &event, 0);
    }
    enet_host_flush(host);
  }
  enet_host_destroy(host);
  return 0;
}

}  // namespace battlements::bench
