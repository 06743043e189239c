#pragma once
// What a room server admits and how much it takes from each client.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "engine/net/protocol/messages.h"

namespace engine::net {

struct ServerSettings {
  std::string bindAddress = "127.0.0.1";
  uint16_t port = kDefaultServerPort;  // 0: any free port
  // Threads serving the port, each with a socket of its own on it; the system keeps each client
  // on one of them. A room lives on the worker of the client that created it.
  size_t workers = 1;
  // Only clients of this game version are admitted, so only they meet.
  std::string gameVersion = "1";
  size_t maxRooms = 2000;
  size_t maxClients = 4000;
  // One message, header included [bytes]. Larger ones are dropped with the packet that holds them.
  size_t maxMessageBytes = 16 * 1024;
  // Per client [messages/s], every message counted; a client may burst one second's worth. Excess
  // is dropped unread, and a client that keeps exceeding the rate is disconnected.
  double maxMessagesPerSecond = 2000;
  // A peer that does not answer for this long is dropped and leaves its room [ms].
  uint32_t peerTimeoutMs = 4000;
  // A connection that has not said hello by then is closed [s].
  double handshakeTimeoutSeconds = 5;

  // What one client, and one room, may have the server keep. Past a cap the request is refused
  // and counted, and the room goes on.
  size_t maxObjectsPerClient = 1000;
  size_t maxObjectsPerRoom = 2000;
  size_t maxStreamBytesPerClient = 1024 * 1024;  // the last states kept for later joiners
  size_t maxStreamBytesPerRoom = 2 * 1024 * 1024;
  // Connections at once from one address, half-open ones included.
  size_t maxClientsPerAddress = 32;
  // New connections a second from one address; it may burst twice that.
  double maxConnectsPerSecondPerAddress = 10;
  // A connection the ENet handshake has not completed by then is forgotten [s].
  double halfOpenTimeoutSeconds = 2;
  // A client outside any room for this long is closed [s].
  double idleTimeoutSeconds = 60;
  // Slots kept for clients on their way to a room: while clients outside rooms hold more than
  // maxClients - reservedClients, the longest waiting of them give way after reserveGraceSeconds.
  size_t reservedClients = 100;
  double reserveGraceSeconds = 10;
  // The templates that may be created over the network (what the game's scenes declare
  // networked); null admits any name.
  std::optional<std::set<std::string, std::less<>>> networkedTemplates;
};

}  // namespace engine::net
