#pragma once
// The room server's logic, apart from any transport: matchmaking, rooms of at most two players,
// the master client, networked objects with their record for later joiners, relaying, and the
// checks on every message. The ENet host and the in-process network both drive it.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>

#include "engine/net/protocol/messages.h"
#include "engine/net/server/server_settings.h"
#include "engine/net/server/server_stats.h"

namespace engine::net {

using ClientId = uint32_t;
// Where a connection comes from (an IPv4 address, or any key a transport chooses): the limits per
// address count connections by it.
using SourceAddress = uint64_t;

// What the room server asks of its transport.
class ServerLink {
 public:
  virtual ~ServerLink() = default;
  // Queues a message; a transport keeps each client's messages in order.
  virtual void send(ClientId client, const Message& message) = 0;
  // Closes a connection after what was queued for it has gone out.
  virtual void disconnect(ClientId client, DisconnectCause cause) = 0;
};

class Room;
struct ClientState;

class RoomServer {
 public:
  RoomServer(ServerSettings settings, ServerLink& link);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // Times are seconds on any steady clock.
  void onConnected(ClientId client, double now, SourceAddress address = 0);
  void onPacket(ClientId client, std::span<const uint8_t> packet, double now);
  // The connection is gone (dropped or closed by the client): it leaves its room.
  void onDisconnected(ClientId client);
  // The transport could not keep up with what is queued for the client: it is closed.
  void onTooSlow(ClientId client, std::string_view why);
  // Closes connections that did not say hello in time, and clients outside rooms too long.
  void tick(double now);
  // Tells every client that the server stops and closes their connections.
  void shutdown();

  const ServerSettings& settings() const { return settings_; }
  const ServerStats& stats() const { return stats_; }
  // For the transport's own counters.
  ServerStats& stats() { return stats_; }
  size_t clientCount() const { return clients_.size(); }
  size_t roomCount() const { return rooms_.size(); }
  // Clients in a room.
  size_t playerCount() const;

 private:
  template <class T>
  void handle(ClientState& client, const T& message);
  void dispatch(ClientState& client, const Message& message);
  // Tells the client why, closes its connection and marks it for the caller to forget.
  void refuse(ClientState& client, DisconnectCause cause, std::string reason);
  void drop(ClientState& client, DropReason reason, std::string_view detail);
  Room* roomOf(ClientState& client);
  void join(ClientState& client, Room& room);
  void leave(ClientState& client, bool tellClient);
  void sendToOthers(const Room& room, ActorNumber except, const Message& message);
  // Charges the packet's messages to the client's rate; the number it may handle.
  size_t admit(ClientState& client, size_t messages, double now);
  void closeIdle(double now);
  // Forgets a closed client.
  void forget(ClientId client);

  ServerSettings settings_;
  ServerLink& link_;
  ServerStats stats_;
  std::unordered_map<ClientId, std::unique_ptr<ClientState>> clients_;
  // Keyed by creation order: random matchmaking fills the oldest open room first.
  std::map<uint64_t, std::unique_ptr<Room>> rooms_;
  std::unordered_map<SourceAddress, size_t> perAddress_;  // connections of each address
  uint64_t nextRoomSerial_ = 1;
  double now_ = 0;  // of the call being handled
};

}  // namespace engine::net
