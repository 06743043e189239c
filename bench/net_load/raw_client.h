#pragma once
// Hostile clients for net_attack: ENet connections that speak raw protocol messages and send what
// a NetClient never would.
#include <enet/enet.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/protocol/codec.h"

namespace battlements::bench {

using namespace engine::net;

// One ENet host with `connections` peers to the server, bound to `bindAddress` (any when empty).
class RawClient {
 public:
  RawClient(uint16_t port, size_t connections = 1, const std::string& bindAddress = "");
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  // Services until every peer is connected or `seconds` pass; the number connected.
  size_t connect(double seconds);
  void send(size_t peer, const std::vector<Message>& messages);
  void sendBytes(size_t peer, const Bytes& packet);
  // Handles what came in for up to `timeoutMs`: acknowledgements go out, messages are kept.
  void service(int timeoutMs = 0);
  // The first message of type T from `peer` not taken yet, servicing up to `seconds` for it.
  template <class T>
  std::optional<T> waitFor(size_t peer, double seconds);

  bool connected(size_t peer) const { return peers_[peer].connected; }
  size_t connectedCount() const;
  // The reason of the server's refusal, or the disconnect code, once the server closed `peer`.
  const std::string& closedWhy(size_t peer) const { return peers_[peer].closedWhy; }
  bool closedByServer(size_t peer) const { return peers_[peer].closedByServer; }
  // Bytes queued by ENet for this peer that the server has not acknowledged yet.
  size_t unacknowledgedBytes(size_t peer) const;

 private:
  struct Peer {
    ENetPeer* peer = nullptr;
    bool connected = false;
    bool closedByServer = false;
    std::string closedWhy;
    std::vector<Message> received;
  };
  void take(const ENetEvent& event);

  ENetHost* host_ = nullptr;
  std::vector<Peer> peers_;
};

template <class T>
std::optional<T> RawClient::waitFor(size_t peer, double seconds) {
  const double until = enet_time_get() / 1000.0 + seconds;
  while (true) {
    auto& received = peers_[peer].received;
    for (auto it = received.begin(); it != received.end(); ++it)
      if (const T* t = std::get_if<T>(&*it)) {
        T found = *t;
        received.erase(it);
        return found;
      }
    if (enet_time_get() / 1000.0 > until || !peers_[peer].connected) return std::nullopt;
    service(5);
  }
}

}  // namespace battlements::bench
