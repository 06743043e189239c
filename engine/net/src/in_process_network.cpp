/*
 * Joins client transports to a server in the same process by direct calls, without sockets. A
 * client's packet goes straight into the server, whose replies come back through send() and gather
 * in the receiver's inbox. deliverAnswers() then turns them into events, which wait until the
 * client polls. The server's clock is whatever setTime() last set.
 */
#include "engine/net/in_process_network.h"

#include "engine/core/log.h"

namespace engine::net {

// One connection of a device. Its inbox lives in the network, so that events for it survive a
// server-side disconnect until the device polls them.
class InProcessTransport final : public ClientTransport {
 public:
  InProcessTransport(InProcessNetwork& network, int deviceId) : network_(network), device_(deviceId) {}
  // Detaching comes before the erase because it needs the inbox; it does nothing if the connection
  // is already closing. The network must outlive its transports.
  ~InProcessTransport() override {
    if (client_) network_.detach(client_, DisconnectCause::ClientRequest, true);
    network_.inboxes_.erase(client_);
  }

  void connect() override { client_ = network_.attach(device_); }
  void send(const Bytes& packet) override { network_.receive(client_, packet); }
  void disconnect() override { network_.detach(client_, DisconnectCause::ClientRequest, true); }
  std::optional<TransportEvent> poll() override { return network_.poll(client_); }

 private:
  InProcessNetwork& network_;
  int device_;
  ClientId client_ = 0;
};

InProcessNetwork::InProcessNetwork(ServerSettings settings) : server_(std::move(settings), *this) {}

InProcessNetwork::~InProcessNetwork() = default;

TransportFactory InProcessNetwork::device(int deviceId) {
  return [this, deviceId](std::string_view) { return std::make_unique<InProcessTransport>(*this, deviceId); };
}

void InProcessNetwork::drop(int deviceId) {
  auto it = deviceConnections_.find(deviceId);
  if (it != deviceConnections_.end()) detach(it->second, DisconnectCause::ConnectionLost, true);
}

void InProcessNetwork::setTime(double now) {
  now_ = now;
  server_.tick(now_);
  deliverAnswers();
}

ClientId InProcessNetwork::attach(int deviceId) {
  const ClientId client = nextClient_++;
  // The inbox must exist before the server hears of the client, or its first replies would find
  // nowhere to go. Queuing Connected here also puts it ahead of them.
  inboxes_[client].events.push_back(TransportEvent{TransportEvent::Kind::Connected, {}, {}});
  // A device maps to its newest connection only, so drop() does not reach an older one still open.
  deviceConnections_[deviceId] = client;
  server_.onConnected(client, now_, static_cast<SourceAddress>(deviceId));
  deliverAnswers();
  return client;
}

void InProcessNetwork::receive(ClientId client, const Bytes& packet) {
  auto it = inboxes_.find(client);
  if (it == inboxes_.end() || it->second.closing) return;
  server_.onPacket(client, packet, now_);
  // One packet can cause messages to other clients too, so every inbox is delivered.
  deliverAnswers();
}

void InProcessNetwork::detach(ClientId client, DisconnectCause cause, bool tellServer) {
  auto it = inboxes_.find(client);
  if (it == inboxes_.end() || it->second.closing) return;
  // Set before the server is told, so calls it makes back for this client are ignored and
  // Disconnected is queued only once.
  it->second.closing = true;
  it->second.events.push_back(TransportEvent{TransportEvent::Kind::Disconnected, {}, cause});
  // Matched by client, not device: if device 3 has reconnected as client 8, closing client 7
  // leaves that entry alone.
  std::erase_if(deviceConnections_, [&](const auto& entry) { return entry.second == client; });
  if (tellServer) {
    server_.onDisconnected(client);
    deliverAnswers();
  }
}

std::optional<TransportEvent> InProcessNetwork::poll(ClientId client) {
  auto it = inboxes_.find(client);
  // A closing inbox can still be read, so events queued before the close are not lost.
  if (it == inboxes_.end() || it->second.events.empty()) return std::nullopt;
  TransportEvent event = std::move(it->second.events.front());
  it->second.events.pop_front();
  return event;
}

void InProcessNetwork::deliverAnswers() {
  for (auto& [client, inbox] : inboxes_) deliverAnswers(inbox);
}

void InProcessNetwork::deliverAnswers(Inbox& inbox) {
  for (Bytes& packet : inbox.outgoing.take())
    inbox.events.push_back(TransportEvent{TransportEvent::Kind::Received, std::move(packet), {}});
}

void InProcessNetwork::send(ClientId client, const Message& message) {
  auto it = inboxes_.find(client);
  if (it != inboxes_.end() && !it->second.closing && !it->second.outgoing.append(message))
    log::error("in-process network: a server message did not fit the wire format");
}

void InProcessNetwork::disconnect(ClientId client, DisconnectCause cause) {
  auto it = inboxes_.find(client);
  if (it == inboxes_.end() || it->second.closing) return;
  deliverAnswers(it->second);  // what was sent goes before the close, as over ENet
  // The server began this close, so it is not told of it again.
  detach(client, cause, false);
}

}  // namespace engine::net
