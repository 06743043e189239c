#pragma once
// A connection to a server process that speaks raw protocol messages over ENet: it can send
// what a NetClient never would, and vanish without a goodbye.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/protocol/codec.h"
#include "engine/net/server/enet_server_host.h"

namespace battlements::testing {

using namespace engine::net;

class RawEnetPeer {
 public:
  // From `bindAddress` (a loopback address; any when empty).
  explicit RawEnetPeer(uint16_t port, const std::string& bindAddress = "") {
    EXPECT_TRUE(initialiseEnet());
    ENetAddress local{};
    if (!bindAddress.empty()) enet_address_set_host_ip(&local, bindAddress.c_str());
    host_ = enet_host_create(bindAddress.empty() ? nullptr : &local, 1, 1, 0, 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    peer_ = enet_host_connect(host_, &address, 1, 0);
    ENetEvent event;
    connected_ = enet_host_service(host_, &event, 3000) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
    enet_host_flush(host_);  // the acknowledgement that completes the handshake at the server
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
      take(5);
    }
    return std::nullopt;
  }

  // Every message of type T that arrives within `seconds`, and those not taken yet.
  template <class T>
  std::vector<T> collect(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) take(5);
    std::vector<T> found;
    for (const Message& m : received_)
      if (const T* t = std::get_if<T>(&m)) found.push_back(*t);
    std::erase_if(received_, [](const Message& m) { return std::holds_alternative<T>(m); });
    return found;
  }

  bool connected() const { return connected_; }
  // The cause the server gave when it closed the connection.
  std::optional<DisconnectCause> closedWith() const { return closedWith_; }

  // Gone without a word: the server learns of it only by its peer timeout.
  void vanish() {
    enet_host_destroy(host_);
    host_ = nullptr;
  }

 private:
  // Services once, waiting up to timeoutMs, and keeps what came.
  void take(int timeoutMs) {
    ENetEvent event;
    if (!host_ || enet_host_service(host_, &event, static_cast<enet_uint32>(timeoutMs)) <= 0) return;
    if (event.type == ENET_EVENT_TYPE_RECEIVE) {
      std::vector<Message> part;
      EXPECT_EQ(decodePacket({event.packet->data, event.packet->dataLength}, DecodeLimits{}, part), DecodeError::None);
      received_.insert(received_.end(), part.begin(), part.end());
      enet_packet_destroy(event.packet);
    } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      connected_ = false;
      closedWith_ = static_cast<DisconnectCause>(event.data);
    }
  }

  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false;
  std::optional<DisconnectCause> closedWith_;
  std::vector<Message> received_;  // not taken yet
};

}  // namespace battlements::testing
