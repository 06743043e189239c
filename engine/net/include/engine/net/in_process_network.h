#pragma once
// A room server and its clients in one process, for fast, deterministic tests. A packet a client
// sends is handled by the server at once; the answers wait in each client's inbox for its next
// poll. The network must outlive the clients connected through it.
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>

#include "engine/net/client_transport.h"
#include "engine/net/server/room_server.h"

namespace engine::net {

class InProcessNetwork : private ServerLink {
 public:
  explicit InProcessNetwork(ServerSettings settings = {});
  ~InProcessNetwork() override;

  // The transports of one device: each connection it makes becomes the device's current one.
  TransportFactory device(int deviceId);
  // Cuts the device's current connection without a goodbye: the server handles it as dropped at
  // once, and the device learns at its next poll that the connection was lost.
  void drop(int deviceId);
  // Moves the server's clock on [s] (rates, handshake time) and lets it act on the new time.
  void setTime(double now);
  const RoomServer& server() const { return server_; }

 private:
  friend class InProcessTransport;
  struct Inbox {
    std::deque<TransportEvent> events;
    PacketBuilder outgoing;  // what the server sent during the current call
    bool closing = false;
  };

  ClientId attach(int deviceId);
  void receive(ClientId client, const Bytes& packet);
  void detach(ClientId client, DisconnectCause cause, bool tellServer);
  std::optional<TransportEvent> poll(ClientId client);
  // Hands what the server sent during a call to the clients' inboxes.
  void deliverAnswers();
  void deliverAnswers(Inbox& inbox);

  void send(ClientId client, const Message& message) override;
  void disconnect(ClientId client, DisconnectCause cause) override;

  RoomServer server_;
  double now_ = 0;
  std::unordered_map<ClientId, Inbox> inboxes_;
  std::map<int, ClientId> deviceConnections_;
  ClientId nextClient_ = 1;
};

}  // namespace engine::net
