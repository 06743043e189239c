#pragma once
// Counters of a room server, for its log and its tests.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::net {

// Why a message was not carried out.
enum class DropReason {
  Malformed,        // the packet did not decode
  TooLarge,         // a message over the size limit
  RateLimited,      // over the client's message rate
  NotInRoom,        // a room message from a client outside any room
  NotOwner,         // a stream write or removal of someone else's object
  NotMaster,        // a master-only request from another player
  UnknownObject,    // names no live object of the room
  InvalidRequest,   // a bad name, id, option or nickname
  UnexpectedMessage,  // a server-to-client message, or a second hello
  OverCap,            // past a cap on the objects or stored stream bytes of a client or room
  UndeclaredTemplate,  // a creation of a template that no scene declares networked
};
inline constexpr size_t kDropReasonCount = 11;
std::string_view describe(DropReason reason);

struct ServerStats {
  uint64_t connections = 0;
  uint64_t refusedVersion = 0;
  uint64_t refusedFull = 0;
  uint64_t refusedHandshake = 0;  // no hello in time, or a bad one
  uint64_t refusedPerAddress = 0;  // over the connections of one address
  uint64_t closedIdle = 0;         // outside any room too long, or gave way to the reserve
  uint64_t closedOverRate = 0;     // kept exceeding the message rate
  uint64_t closedTooSlow = 0;      // stayed behind with its outgoing queue
  uint64_t supersededStates = 0;   // stream states dropped from a queue for a newer one
  uint64_t refusedConnects = 0;    // connect attempts over an address's rate (by the transport)
  uint64_t expiredHalfOpen = 0;    // handshakes the transport gave up on
  uint64_t roomsCreated = 0;
  uint64_t messagesHandled = 0;
  std::array<uint64_t, kDropReasonCount> dropped{};

  uint64_t droppedFor(DropReason reason) const { return dropped[static_cast<size_t>(reason)]; }
  uint64_t droppedTotal() const;
  // One readable line: "connections 12, rooms created 5, messages 3400, dropped 2 (...)".
  std::string summary() const;
  ServerStats& operator+=(const ServerStats& other);
};

// A server's counters and what it holds now, summed over its workers.
struct ServerSnapshot {
  ServerStats stats;
  size_t rooms = 0;
  size_t players = 0;  // clients in a room
  size_t clients = 0;
  ServerSnapshot& operator+=(const ServerSnapshot& other);
};

}  // namespace engine::net
