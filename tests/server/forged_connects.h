#pragma once
// ENet connect commands that nobody will complete, sent from a plain UDP socket on a loopback
// address of one's choice: what a flood of forged connects looks like to a server.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace battlements::testing {

class ForgedConnects {
 public:
  ForgedConnects(const std::string& bindAddress, uint16_t serverPort) : serverPort_(serverPort) {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, bindAddress.c_str(), &local.sin_addr);
    if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      ::close(socket_);
      socket_ = -1;
    }
  }
  ~ForgedConnects() {
    if (socket_ >= 0) ::close(socket_);
  }
  ForgedConnects(const ForgedConnects&) = delete;
  ForgedConnects& operator=(const ForgedConnects&) = delete;

  bool ok() const { return socket_ >= 0; }

  // One connect command, each with a connect id of its own, so that each would take a peer slot.
  void sendOne() {
    struct {
      enet_uint16 peerID;
      enet_uint16 sentTime;
      ENetProtocolConnect connect;
    } __attribute__((packed)) datagram{};
    datagram.peerID = htons(static_cast<uint16_t>(int{ENET_PROTOCOL_MAXIMUM_PEER_ID} | int{ENET_PROTOCOL_HEADER_FLAG_SENT_TIME}));
    datagram.sentTime = htons(static_cast<uint16_t>(enet_time_get()));
    ENetProtocolConnect& c = datagram.connect;
    c.header.command = static_cast<enet_uint8>(int{ENET_PROTOCOL_COMMAND_CONNECT} | int{ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE});
    c.header.channelID = 0xFF;
    c.header.reliableSequenceNumber = htons(1);
    c.outgoingPeerID = htons(0);
    c.incomingSessionID = 0xFF;
    c.outgoingSessionID = 0xFF;
    c.mtu = htonl(ENET_HOST_DEFAULT_MTU);
    c.windowSize = htonl(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
    c.channelCount = htonl(1);
    c.packetThrottleInterval = htonl(ENET_PEER_PACKET_THROTTLE_INTERVAL);
    c.packetThrottleAcceleration = htonl(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
    c.packetThrottleDeceleration = htonl(ENET_PEER_PACKET_THROTTLE_DECELERATION);
    c.connectID = nextConnectId_++;
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(serverPort_);
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    ::sendto(socket_, &datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&server), sizeof server);
  }

 private:
  int socket_ = -1;
  uint16_t serverPort_;
  uint32_t nextConnectId_ = 1;
};

}  // namespace battlements::testing
