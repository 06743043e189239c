#include "raw_client.h"

#include "engine/net/server/enet_server_host.h"

namespace battlements::bench {

RawClient::RawClient(uint16_t port, size_t connections, const std::string& bindAddress) {
  initialiseEnet();
  ENetAddress local{};
  if (!bindAddress.empty()) enet_address_set_host_ip(&local, bindAddress.c_str());
  host_ = enet_host_create(bindAddress.empty() ? nullptr : &local, connections, 1, 0, 0);
  // Without a host peers_ stays empty: connect returns 0 at once and service does nothing, but no
  // peer index is valid.
  if (!host_) return;
  ENetAddress server{};
  enet_address_set_host_ip(&server, "127.0.0.1");
  server.port = port;
  peers_.resize(connections);
  for (size_t i = 0; i < connections; ++i) {
    peers_[i].peer = enet_host_connect(host_, &server, 1, 0);
    // take turns this value back into the index, so the order of peers_ must not change.
    if (peers_[i].peer) peers_[i].peer->data = reinterpret_cast<void*>(i);
  }
}

RawClient::~RawClient() {
  if (!host_) return;
  for (Peer& p : peers_)
    if (p.connected) enet_peer_disconnect_now(p.peer, 0);
  enet_host_destroy(host_);
}

size_t RawClient::connect(double seconds) {
  const double until = enet_time_get() / 1000.0 + seconds;
  while (host_ && connectedCount() < peers_.size() && enet_time_get() / 1000.0 < until) service(5);
  return connectedCount();
}

size_t RawClient::connectedCount() const {
  size_t n = 0;
  for (const Peer& p : peers_) n += p.connected;
  return n;
}

void RawClient::send(size_t peer, const std::vector<Message>& messages) {
  Bytes packet;
  for (const Message& m : messages)
    if (!encodeMessage(m, packet)) return;
  sendBytes(peer, packet);
}

void RawClient::sendBytes(size_t peer, const Bytes& packet) {
  if (!peers_[peer].connected) return;
  enet_peer_send(peers_[peer].peer, 0, enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE));
}

void RawClient::service(int timeoutMs) {
  if (!host_) return;
  ENetEvent event;
  if (enet_host_service(host_, &event, static_cast<enet_uint32>(timeoutMs)) <= 0) return;
  take(event);
  while (enet_host_check_events(host_, &event) > 0) take(event);
}

size_t RawClient::unacknowledgedBytes(size_t peer) const {
  const ENetPeer* p = peers_[peer].peer;
  // Adds sent but unacknowledged data to what is still queued: 3000 in transit and two queued
  // commands of 1000 give 5000.
  size_t bytes = p->reliableDataInTransit;
  for (const ENetListNode* n = p->outgoingCommands.sentinel.next; n != &p->outgoingCommands.sentinel; n = n->next)
    bytes += reinterpret_cast<const ENetOutgoingCommand*>(n)->fragmentLength;
  return bytes;
}

void RawClient::take(const ENetEvent& event) {
  Peer& p = peers_[reinterpret_cast<size_t>(event.peer->data)];
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      enet_host_flush(host_);  // the acknowledgement of the server's answer, at once
      p.connected = true;
      break;
    case ENET_EVENT_TYPE_RECEIVE: {
      std::vector<Message> part;
      if (decodePacket({event.packet->data, event.packet->dataLength}, DecodeLimits{}, part) == DecodeError::None) {
        for (Message& m : part) {
          // A refusal arrives before the disconnect, which then keeps this reason instead of
          // writing its code over it.
          if (const Refused* r = std::get_if<Refused>(&m)) p.closedWhy = r->reason;
          p.received.push_back(std::move(m));
        }
      }
      enet_packet_destroy(event.packet);
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
      // An attempt that never connected also ends here, but does not count as closed by the
      // server.
      if (p.connected) {
        p.closedByServer = true;
        if (p.closedWhy.empty()) p.closedWhy = "disconnected with code " + std::to_string(event.data);
      }
      p.connected = false;
      break;
    case ENET_EVENT_TYPE_NONE: break;
  }
}

}  // namespace battlements::bench
