#pragma once
// The room server's logic, apart from any transport: matchmaking, rooms of at most two players,
// the master client, networked objects with their record for later joiners, relaying, and the
// checks on every message. The ENet host and the in-process network both drive it.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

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

// A server may run on several workers (threads), each with its own connections. A client's own
// state stays with the worker of its connection; a room's with the worker that created it. These
// are what the two say to each other when a client's room is elsewhere.
struct JoinRequest {
  ClientId client = 0;
  size_t clientWorker = 0;
  uint64_t room = 0;  // a seat in it is taken for the client
  std::string nickname;
};
// The client's messages for its room, in order.
struct RoomMessages {
  ClientId client = 0;
  std::vector<Message> messages;
};
// The client is gone from the server (disconnected or refused): it leaves its room, and only the
// others are told.
struct ClientGone {
  ClientId client = 0;
  bool disconnected = false;  // by itself, rather than refused
};
using RoomRequest = std::variant<JoinRequest, RoomMessages, ClientGone>;
// The room's worker has carried out a join or a leave: the client's worker goes on with the
// client's messages, held until then so that the answers keep their order.
struct ClientNotice {
  ClientId client = 0;
  bool joined = false;  // false: it left
};

// How one worker's room server reaches the others; mail to each worker keeps its order.
class WorkerLink {
 public:
  virtual ~WorkerLink() = default;
  virtual void toWorker(size_t worker, RoomRequest request) = 0;
  virtual void toWorker(size_t worker, ClientNotice notice) = 0;
};

class Lobby;
class Room;
struct ClientState;
struct Member;

class RoomServer {
 public:
  // A server of one worker.
  RoomServer(ServerSettings settings, ServerLink& link);
  // Worker `worker` of several sharing `lobby`; `workers` reaches the others.
  RoomServer(ServerSettings settings, ServerLink& link, Lobby& lobby, size_t worker, WorkerLink& workers);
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
  // What another worker asks of this one.
  void onRequest(RoomRequest request);
  void onNotice(const ClientNotice& notice, double now);

  const ServerSettings& settings() const { return settings_; }
  const ServerStats& stats() const { return stats_; }
  // For the transport's own counters.
  ServerStats& stats() { return stats_; }
  size_t clientCount() const { return clients_.size(); }
  ServerSnapshot snapshot() const { return {stats_, roomCount(), playerCount(), clientCount()}; }
  size_t roomCount() const { return rooms_.size(); }
  // Clients in this worker's rooms.
  size_t playerCount() const;

 private:
  // The client's side: what arrives on its connection.
  template <class T>
  void handle(ClientState& client, T& message);
  void dispatch(ClientState& client, Message& message);
  // Handles the messages in order; those after a join or leave another worker carries out wait
  // for its notice.
  void take(ClientState& client, std::vector<Message>& messages);
  void forwardToRoom(ClientState& client);
  void enterRoom(ClientState& client, uint64_t room, size_t worker);
  // Tells the client why, closes its connection and marks it for the caller to forget.
  void refuse(ClientState& client, DisconnectCause cause, std::string reason);
  void drop(ClientState& client, DropReason reason, std::string_view detail);
  void drop(ClientId client, uint32_t& logged, DropReason reason, std::string_view detail);
  // Charges the packet's messages to the client's rate; the number it may handle.
  size_t admit(ClientState& client, size_t messages, double now);
  void closeIdle(double now);
  // Forgets a closed client.
  void forget(ClientId client);
  void toWorker(size_t worker, RoomRequest request);
  void toWorker(size_t worker, ClientNotice notice);

  // The room's side.
  template <class T>
  void handleInRoom(Member& member, const T& message);
  void join(const JoinRequest& request);
  void leave(ClientId client, bool tellClient);
  void sendToOthers(const Room& room, ActorNumber except, const Message& message);
  PlayerInfo playerInfo(ClientId client) const;

  ServerSettings settings_;
  ServerLink& link_;
  std::unique_ptr<Lobby> ownLobby_;  // for a server of one worker
  Lobby& lobby_;
  size_t worker_ = 0;
  WorkerLink* workers_ = nullptr;
  ServerStats stats_;
  std::unordered_map<ClientId, std::unique_ptr<ClientState>> clients_;
  std::unordered_map<uint64_t, std::unique_ptr<Room>> rooms_;  // this worker's, by serial
  std::unordered_map<ClientId, Member> members_;               // the players of this worker's rooms
  double now_ = 0;  // of the call being handled
};

}  // namespace engine::net
