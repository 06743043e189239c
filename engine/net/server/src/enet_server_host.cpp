#include "engine/net/server/enet_server_host.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/net/protocol/codec.h"

namespace engine::net {

bool initialiseEnet() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    ok = enet_initialize() == 0;
    if (ok) std::atexit(enet_deinitialize);
  });
  return ok;
}

namespace {

// Spare peer slots beyond maxClients, so that a client over the limit is told why.
constexpr size_t kSparePeers = 8;
// Events handled per service call before the answers go out, so a flood cannot starve them.
constexpr int kMaxEventsPerService = 4096;
constexpr size_t kMaxWaitingBytesPerPeer = 1024 * 1024;
// One socket carries every client: room for bursts of thousands of datagrams (the system caps
// it at net.core.rmem_max / wmem_max).
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;

double secondsNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Connection {
  ENetPeer* peer = nullptr;
  PacketBuilder outgoing;
  bool closing = false;
  DisconnectCause cause = DisconnectCause::ServerShutdown;
};

class EnetServerHostImpl final : public EnetServerHost, private ServerLink {
 public:
  EnetServerHostImpl(const ServerSettings& settings, ENetHost* host)
      : host_(host), server_(settings, *this) {}

  ~EnetServerHostImpl() override { enet_host_destroy(host_); }

  uint16_t port() const override { return host_->address.port; }

  void service(int timeoutMs) override {
    ENetEvent event;
    int handled = 0;
    int result = enet_host_service(host_, &event, static_cast<enet_uint32>(timeoutMs));
    while (result > 0) {
      handle(event);
      if (++handled == kMaxEventsPerService) break;
      // What the last read brought first; a service call (which walks every peer) only for the
      // next read from the socket.
      result = enet_host_check_events(host_, &event);
      if (result == 0) result = enet_host_service(host_, &event, 0);
    }
    if (result < 0) log::error("the server's socket failed while waiting for traffic");
    server_.tick(secondsNow());
    sendPending();
  }

  void shutdown() override {
    server_.shutdown();
    sendPending();
    // Give the goodbyes up to half a second to be acknowledged, then say them once more
    // without waiting, so that a client that did not answer in time still learns why.
    const double until = secondsNow() + 0.5;
    while (!connections_.empty() && secondsNow() < until) {
      ENetEvent event;
      if (enet_host_service(host_, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT)
        connections_.erase(idOf(event.peer));
    }
    for (auto& [id, c] : connections_) enet_peer_disconnect_now(c.peer, static_cast<enet_uint32>(c.cause));
    connections_.clear();
  }

  const RoomServer& server() const override { return server_; }

 private:
  static ClientId idOf(const ENetPeer* peer) {
    return static_cast<ClientId>(reinterpret_cast<uintptr_t>(peer->data));
  }

  void handle(ENetEvent& event) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        const ClientId id = nextId_++;
        event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        const uint32_t timeout = server_.settings().peerTimeoutMs;
        enet_peer_timeout(event.peer, 0, timeout / 2, timeout);
        connections_[id].peer = event.peer;
        server_.onConnected(id, secondsNow());
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        auto it = connections_.find(idOf(event.peer));
        if (it != connections_.end() && !it->second.closing)
          server_.onPacket(it->first, {event.packet->data, event.packet->dataLength}, secondsNow());
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const ClientId id = idOf(event.peer);
        if (connections_.erase(id) > 0) server_.onDisconnected(id);
        break;
      }
      case ENET_EVENT_TYPE_NONE: break;
    }
  }

  void send(ClientId client, const Message& message) override {
    auto it = connections_.find(client);
    if (it == connections_.end()) return;
    if (!it->second.outgoing.append(message))
      log::error("a message to client " + std::to_string(client) + " did not fit the wire format");
  }

  void disconnect(ClientId client, DisconnectCause cause) override {
    auto it = connections_.find(client);
    if (it == connections_.end()) return;
    it->second.closing = true;
    it->second.cause = cause;
  }

  void sendPending() {
    for (auto& [id, c] : connections_) {
      for (Bytes& packet : c.outgoing.take())
        enet_peer_send(c.peer, 0, enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE));
      // The disconnect waits for what is queued, so a refusal's reason arrives first.
      if (c.closing && c.peer->state == ENET_PEER_STATE_CONNECTED)
        enet_peer_disconnect_later(c.peer, static_cast<enet_uint32>(c.cause));
    }
    enet_host_flush(host_);
  }

  ENetHost* host_;
  RoomServer server_;
  std::unordered_map<ClientId, Connection> connections_;
  ClientId nextId_ = 1;
};

}  // namespace

std::unique_ptr<EnetServerHost> EnetServerHost::open(const ServerSettings& settings, std::string& error) {
  if (!initialiseEnet()) {
    error = "ENet could not be initialised";
    return nullptr;
  }
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, settings.bindAddress.c_str()) != 0) {
    error = "\"" + settings.bindAddress + "\" is not an IPv4 address";
    return nullptr;
  }
  address.port = settings.port;
  ENetHost* host = enet_host_create(&address, settings.maxClients + kSparePeers, 1, 0, 0);
  if (!host) {
    error = "cannot listen on " + settings.bindAddress + ":" + std::to_string(settings.port) +
            " (the port may be in use)";
    return nullptr;
  }
  host->maximumPacketSize = kMaxPacketBytes;
  host->maximumWaitingData = kMaxWaitingBytesPerPeer;
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
  // With port 0 the socket knows the port the system chose.
  ENetAddress bound{};
  if (enet_socket_get_address(host->socket, &bound) == 0) host->address.port = bound.port;
  return std::make_unique<EnetServerHostImpl>(settings, host);
}

}  // namespace engine::net
