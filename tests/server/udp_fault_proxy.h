#pragma once
// A UDP relay on loopback between game clients and a room server that loses, delays, duplicates
// and reorders datagrams, so that real processes can be tried on a bad network. Each client
// address gets its own socket towards the server, so the server sees the clients apart. It runs
// on its own thread until destroyed; everything it holds is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <queue>
#include <random>
#include <thread>
#include <vector>

namespace battlements::testing {

class UdpFaultProxy {
 public:
  struct Faults {
    double loss = 0;       // chance that a datagram is dropped
    double duplicate = 0;  // chance that it is sent twice
    double reorder = 0;    // chance that it is held back behind later ones
    std::chrono::milliseconds delay{0};  // each way
    unsigned seed = 1;
  };

  UdpFaultProxy(uint16_t serverPort, Faults faults) : faults_(faults), rng_(faults.seed) {
    server_ = loopback(serverPort);
    listen_ = bound();
    sockaddr_in own{};
    socklen_t len = sizeof own;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&own), &len);
    port_ = ntohs(own.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~UdpFaultProxy() {
    stop_ = true;
    thread_.join();
    close(listen_);
    for (const auto& [key, upstream] : upstreams_) close(upstream.fd);
  }
  UdpFaultProxy(const UdpFaultProxy&) = delete;
  UdpFaultProxy& operator=(const UdpFaultProxy&) = delete;

  // Where the clients send instead of the server.
  uint16_t port() const { return port_; }
  // Datagrams dropped and sent so far (read after the run, or as a rough figure during it).
  uint64_t dropped() const { return dropped_; }
  uint64_t relayed() const { return relayed_; }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr size_t kMaxWaiting = 20000;
  static constexpr size_t kMaxClients = 64;

  struct Upstream {
    int fd;
    sockaddr_in client;
  };
  struct Pending {
    Clock::time_point due;
    uint64_t order;
    int fd;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
    bool operator>(const Pending& o) const { return due != o.due ? due > o.due : order > o.order; }
  };

  static sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  static int bound() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in a = loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
  }
  static uint64_t key(const sockaddr_in& a) { return (uint64_t{a.sin_addr.s_addr} << 16) | a.sin_port; }

  void schedule(int fd, const sockaddr_in& to, const uint8_t* data, size_t size) {
    std::uniform_real_distribution<double> chance(0, 1);
    if (chance(rng_) < faults_.loss) {
      ++dropped_;
      return;
    }
    const int copies = chance(rng_) < faults_.duplicate ? 2 : 1;
    for (int i = 0; i < copies && waiting_.size() < kMaxWaiting; ++i) {
      auto due = Clock::now() + faults_.delay;
      if (chance(rng_) < faults_.reorder) due += faults_.delay / 2 + std::chrono::milliseconds(20);
      waiting_.push({due, order_++, fd, to, std::vector<uint8_t>(data, data + size)});
    }
  }

  void run() {
    uint8_t buffer[65536];
    while (!stop_) {
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      for (const auto& [k, upstream] : upstreams_) fds.push_back({upstream.fd, POLLIN, 0});
      poll(fds.data(), fds.size(), 2);
      for (const pollfd& p : fds) {
        if ((p.revents & POLLIN) == 0) continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n;
        while ((n = recvfrom(p.fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len)) > 0) {
          if (p.fd == listen_) {
            auto it = upstreams_.find(key(from));
            if (it == upstreams_.end()) {
              if (upstreams_.size() >= kMaxClients) continue;
              it = upstreams_.emplace(key(from), Upstream{bound(), from}).first;
            }
            schedule(it->second.fd, server_, buffer, static_cast<size_t>(n));
          } else {
            for (const auto& [k, upstream] : upstreams_)
              if (upstream.fd == p.fd) schedule(listen_, upstream.client, buffer, static_cast<size_t>(n));
          }
          len = sizeof from;
        }
      }
      const auto now = Clock::now();
      while (!waiting_.empty() && waiting_.top().due <= now) {
        const Pending& next = waiting_.top();
        sendto(next.fd, next.bytes.data(), next.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&next.to),
               sizeof next.to);
        ++relayed_;
        waiting_.pop();
      }
    }
  }

  Faults faults_;
  std::mt19937 rng_;
  sockaddr_in server_{};
  int listen_ = -1;
  uint16_t port_ = 0;
  std::map<uint64_t, Upstream> upstreams_;
  std::priority_queue<Pending, std::vector<Pending>, std::greater<>> waiting_;
  uint64_t order_ = 0;
  std::atomic<uint64_t> dropped_{0}, relayed_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace battlements::testing
