#pragma once
// A connection to a server process that speaks raw protocol messages over ENet: it can send
// what a NetClient never would, and vanish without a goodbye.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/protocol/codec.h"
#include "engine/net/server/enet_server_host.h"

namespace battlements::testing {

using namespace engine::net;

class RawEnetPeer {
 public:
  explicit RawEnetPeer(uint16_t port) {
    EXPECT_TRUE(initialiseEnet());
    host_ = enet_host_create(nullptr, 1, 1, 0, 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    peer_ = enet_host_connect(host_, &address, 1, 0);
    ENetEvent event;
    connected_ = enet_host_service(host_, &event, 3000) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
    EXPECT_TRUE(connected_);
  }
  ~RawEnetPeer() {
    if (!host_) return;
    if (connected_) enet_peer_disconnect_now(peer_, 0);
    enet_host_destroy(host_);
  }

  void sendBytes(const Bytes& packet) {
    enet_peer_send(peer_, 0, enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host_);
  }
  void send(const std::vector<Message>& messages) {
    Bytes packet;
    for (const Message& m : messages) EXPECT_TRUE(encodeMessage(m, packet));
    sendBytes(packet);
  }

  // The first message of type T not taken yet, waiting up to `seconds` for it; null when none came.
  template <class T>
  std::optional<T> waitFor(double seconds = 3) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      for (auto it = received_.begin(); it != received_.end(); ++it)
        if (const T* t = std::get_if<T>(&*it)) {
          T found = *t;
          received_.erase(it);
          return found;
        }
      ENetEvent event;
      if (enet_host_service(host_, &event, 5) <= 0) continue;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        std::vector<Message> part;
        EXPECT_EQ(decodePacket({event.packet->data, event.packet->dataLength}, DecodeLimits{}, part), DecodeError::None);
        received_.insert(received_.end(), part.begin(), part.end());
        enet_packet_destroy(event.packet);
      } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
        connected_ = false;
      }
    }
    return std::nullopt;
  }

  // Gone without a word: the server learns of it only by its peer timeout.
  void vanish() {
    enet_host_destroy(host_);
    host_ = nullptr;
  }

 private:
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false;
  std::vector<Message> received_;  // not taken yet
};

}  // namespace battlements::testing
