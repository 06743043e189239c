#pragma once
// A connection through the in-process network that speaks raw protocol messages: it sends what a
// NetClient never would.
#include <gtest/gtest.h>

#include "engine/net/in_process_network.h"

namespace engine::net::testing {

// A connection that speaks raw protocol messages.
class RawPeer {
 public:
  RawPeer(InProcessNetwork& network, int device) : transport_(network.device(device)("1")) {
    transport_->connect();
  }
  void send(const std::vector<Message>& messages) {
    Bytes packet;
    for (const Message& m : messages) EXPECT_TRUE(encodeMessage(m, packet));
    transport_->send(packet);
  }
  void sendBytes(const Bytes& packet) { transport_->send(packet); }
  // Everything received since the last call.
  std::vector<Message> receive() {
    std::vector<Message> all;
    while (std::optional<TransportEvent> e = transport_->poll()) {
      if (e->kind == TransportEvent::Kind::Disconnected) closedWith = e->cause;
      if (e->kind != TransportEvent::Kind::Received) continue;
      std::vector<Message> part;
      EXPECT_EQ(decodePacket(e->packet, DecodeLimits{}, part), DecodeError::None);
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  }
  void hello(const std::string& nickname = "raw") { send({Hello{kProtocolVersion, "1", nickname}}); }

  std::optional<DisconnectCause> closedWith;

 private:
  std::unique_ptr<ClientTransport> transport_;
};

template <class T>
const T* findMessage(const std::vector<Message>& messages) {
  for (const Message& m : messages)
    if (const T* t = std::get_if<T>(&m)) return t;
  return nullptr;
}

// The first message of type T among what `peer` received since its last receive.
template <class T>
std::optional<T> receiveFirst(RawPeer& peer) {
  const std::vector<Message> messages = peer.receive();
  const T* found = findMessage<T>(messages);
  return found ? std::optional<T>(*found) : std::nullopt;
}

}  // namespace engine::net::testing
