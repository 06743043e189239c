#include "engine/net/enet_client_transport.h"

#include <enet/enet.h>

#include <algorithm>
#include <deque>

#include "engine/core/log.h"
#include "engine/net/protocol/limits.h"
#include "engine/net/server/enet_server_host.h"

namespace engine::net {
namespace {

class EnetClientTransport final : public ClientTransport {
 public:
  EnetClientTransport(ServerEndpoint server, uint32_t timeoutMs)
      : server_(std::move(server)), timeoutMs_(timeoutMs) {}

  ~EnetClientTransport() override {
    // A goodbye without waiting: the server sees the departure at once in most cases, and
    // after its peer timeout otherwise.
    if (peer_ && connected_) enet_peer_disconnect_now(peer_, 0);
    if (host_) enet_host_destroy(host_);
  }

  void connect() override {
    ENetAddress address{};
    if (!initialiseEnet() || !(host_ = enet_host_create(nullptr, 1, 1, 0, 0))) {
      return failed("no local ENet host could be made");
    }
    if (enet_address_set_host(&address, server_.host.c_str()) != 0)
      return failed("the server's host \"" + server_.host + "\" is unknown");
    address.port = server_.port;
    peer_ = enet_host_connect(host_, &address, 1, 0);
    if (!peer_) return failed("ENet could not start the connection");
    // A server that never answers is given up on within the timeout.
    enet_peer_timeout(peer_, 0, timeoutMs_ / 2, timeoutMs_);
    enet_host_flush(host_);
  }

  void send(const Bytes& packet) override {
    if (!peer_ || !connected_) return;
    enet_peer_send(peer_, 0, enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host_);
  }

  void disconnect() override {
    closing_ = true;
    if (peer_ && connected_) {
      enet_peer_disconnect_later(peer_, 0);
      enet_host_flush(host_);
    } else {
      if (peer_) enet_peer_reset(peer_);
      peer_ = nullptr;
      events_.push_back(TransportEvent{TransportEvent::Kind::Disconnected, {}, DisconnectCause::ClientRequest});
    }
  }

  int descriptor() const override { return host_ ? static_cast<int>(host_->socket) : -1; }

  std::optional<TransportEvent> poll() override {
    ENetEvent event;
    while (events_.empty() && peer_ && enet_host_service(host_, &event, 0) > 0) take(event);
    if (events_.empty()) return std::nullopt;
    TransportEvent next = std::move(events_.front());
    events_.pop_front();
    return next;
  }

 private:
  void take(const ENetEvent& event) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        // ENet hands out the connection before it acknowledges the server's answer; a server
        // forgets handshakes left half-open, so the acknowledgement goes now, not at the next poll.
        enet_host_flush(host_);
        // Once connected, a slow, lossy link is ridden out rather than dropped.
        enet_peer_timeout(peer_, 0, timeoutMs_, std::max(timeoutMs_, kResendGiveUpMs));
        connected_ = true;
        events_.push_back(TransportEvent{TransportEvent::Kind::Connected, {}, {}});
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        events_.push_back(TransportEvent{TransportEvent::Kind::Received,
                                         Bytes(event.packet->data, event.packet->data + event.packet->dataLength), {}});
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        events_.push_back(TransportEvent{TransportEvent::Kind::Disconnected, {}, causeOf(event.data)});
        connected_ = false;
        peer_ = nullptr;
        break;
      case ENET_EVENT_TYPE_NONE: break;
    }
  }

  DisconnectCause causeOf(enet_uint32 code) const {
    if (!connected_) return DisconnectCause::ConnectFailed;
    if (closing_) return DisconnectCause::ClientRequest;
    // The server closes with a cause; ENet's own timeout gives 0.
    if (code >= 1 && code <= kLastDisconnectCause) return static_cast<DisconnectCause>(code);
    return DisconnectCause::ConnectionLost;
  }

  void failed(const std::string& why) {
    log::warning("net: cannot connect to " + server_.host + ":" + std::to_string(server_.port) + ": " + why);
    events_.push_back(TransportEvent{TransportEvent::Kind::Disconnected, {}, DisconnectCause::ConnectFailed});
  }

  ServerEndpoint server_;
  uint32_t timeoutMs_;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false;
  bool closing_ = false;
  std::deque<TransportEvent> events_;
};

}  // namespace

TransportFactory enetTransportTo(ServerEndpoint server, uint32_t timeoutMs) {
  return [server = std::move(server), timeoutMs](std::string_view) {
    return std::make_unique<EnetClientTransport>(server, timeoutMs);
  };
}

}  // namespace engine::net
