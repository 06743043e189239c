#pragma once
// What a room server admits and how much it takes from each client.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/net/protocol/messages.h"

namespace engine::net {

struct ServerSettings {
  std::string bindAddress = "127.0.0.1";
  uint16_t port = kDefaultServerPort;  // 0: any free port
  // Only clients of this game version are admitted, so only they meet.
  std::string gameVersion = "1";
  size_t maxRooms = 2000;
  size_t maxClients = 4000;
  // One message, header included [bytes]. Larger ones are dropped with the packet that holds them.
  size_t maxMessageBytes = 16 * 1024;
  // Per client [messages/s]; a client may burst one second's worth. Excess is dropped.
  double maxMessagesPerSecond = 2000;
  // A peer that does not answer for this long is dropped and leaves its room [ms].
  uint32_t peerTimeoutMs = 4000;
  // A connection that has not said hello by then is closed [s].
  double handshakeTimeoutSeconds = 5;
};

}  // namespace engine::net
