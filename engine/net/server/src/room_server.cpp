/*
 * Runs one worker's share of the server in two halves: the client's side admits connections,
 * limits their rate and checks the handshake, and the room's side changes rooms and relays to
 * their players. A packet goes from onPacket through take and dispatch to a handle, which answers
 * it or queues it for the room's worker; there onRequest calls handleInRoom. Joins and leaves come
 * back as a notice, and until then the client's further messages are held. The halves share no
 * client record and talk through toWorker, which calls straight through when both are on the same
 * worker.
 */
#include "engine/net/server/room_server.h"

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>

#include "engine/core/log.h"
#include "engine/net/protocol/codec.h"
#include "engine/net/protocol/nickname.h"
#include "engine/net/server/lobby.h"
#include "log_text.h"
#include "room.h"
#include "token_bucket.h"

namespace engine::net {

// A client as its own worker knows it, from onConnected until forget destroys it. The room's
// worker keeps a Member instead and never touches this record.
struct ClientState {
  ClientState(ClientId clientId, double now, double rate, SourceAddress from)
      : id(clientId), connectedAt(now), address(from), outsideRoomSince(now), rate(rate, now), excessAt(now) {}

  ClientId id;
  double connectedAt;
  SourceAddress address;
  // Restarted by the hello and by each notice that the client is in no room; closeIdle measures
  // from here.
  double outsideRoomSince;
  bool admitted = false;  // counted by the lobby
  bool welcomed = false;
  bool closed = false;  // refused: forgotten once the current packet is done
  std::string nickname;
  std::optional<size_t> roomWorker;  // the worker of its room, while in one or on its way
  bool settling = false;             // a join or leave is under way there
  std::vector<Message> held;         // what came while settling, handled after
  std::vector<Message> forRoom;      // room messages not yet handed to the room's worker
  TokenBucket rate;
  // Messages dropped over the rate, forgiven slowly: past a bound the client is disconnected.
  double excess = 0;
  // When excess was last brought up to date; forgiveness is worked out from here only when the
  // client next goes over the rate.
  double excessAt;
  uint32_t loggedDrops = 0;  // one bit per DropReason: each kind is logged once per client
};

// A player as its room's worker knows it.
struct Member {
  ClientId client = 0;
  // Points at a Room owned through rooms_ by unique_ptr, so it stays valid while other rooms come
  // and go. leave erases the member before the room can close.
  Room* room = nullptr;
  ActorNumber actor = 0;
  // Where the notices about this client's joins and leaves are sent.
  size_t clientWorker = 0;
  std::string nickname;
  // Starts empty with each join, so a kind of drop may be logged again in the next room.
  uint32_t loggedDrops = 0;
};

namespace {

// Dropped messages over the rate are forgiven at a tenth of the rate; a client that has this
// many seconds' worth of them outstanding keeps exceeding the rate and is disconnected.
constexpr double kExcessForgivenShare = 0.1;
// At 100 messages a second, 10 dropped ones are forgiven each second and the client goes once more
// than 300 are outstanding.
constexpr double kExcessSecondsToDisconnect = 3;

std::string clientName(const ClientState& c) { return "client " + std::to_string(c.id); }

// A scene name as the master may send it: a plain name, never a path.
bool isPlainSceneName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..") return false;
  // Compared as unsigned: where char is signed, the bytes of non-ASCII letters would be negative
  // and fall under the control characters.
  return std::none_of(name.begin(), name.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c == '/' || c == '\\' || c < 0x20 || c == 0x7f;
  });
}

// What the client's worker hands to its room's worker.
template <class T>
constexpr bool kForRoom = std::is_same_v<T, SetNickname> || std::is_same_v<T, LeaveRoom> ||
                          std::is_same_v<T, LoadScene> || std::is_same_v<T, CreateObject> ||
                          std::is_same_v<T, DestroyObject> || std::is_same_v<T, RemoteCall> ||
                          std::is_same_v<T, StreamState>;

}  // namespace

// For a server with a single worker: the lobby is its own and counts one worker. It is built from
// settings_, since the parameter has been moved from by then.
RoomServer::RoomServer(ServerSettings settings, ServerLink& link)
    : settings_(std::move(settings)), link_(link), ownLobby_(std::make_unique<Lobby>(settings_, 1)), lobby_(*ownLobby_) {}

// For one worker among several: the lobby and the link between workers are only referred to, so
// both must outlive this object.
RoomServer::RoomServer(ServerSettings settings, ServerLink& link, Lobby& lobby, size_t worker, WorkerLink& workers)
    : settings_(std::move(settings)), link_(link), lobby_(lobby), worker_(worker), workers_(&workers) {}

// Defined here, where ClientState and Room are complete, as unique_ptr needs in order to delete
// them.
RoomServer::~RoomServer() = default;

void RoomServer::onConnected(ClientId client, double now, SourceAddress address) {
  now_ = now;
  auto state = std::make_unique<ClientState>(client, now, settings_.maxMessagesPerSecond, address);
  ClientState& c = *state;
  // Stored before admission is decided, because refuse needs a record to work on. A refused client
  // is forgotten at once, with admitted still false, so no place is given back that was never
  // taken.
  clients_[client] = std::move(state);
  ++stats_.connections;
  switch (lobby_.admit(address)) {
    case Lobby::Admission::Admitted:
      c.admitted = true;
      break;
    case Lobby::Admission::ServerFull:
      ++stats_.refusedFull;
      refuse(c, DisconnectCause::ServerFull,
             "the server is full (" + std::to_string(settings_.maxClients) + " clients)");
      forget(client);
      break;
    case Lobby::Admission::AddressFull:
      ++stats_.refusedPerAddress;
      refuse(c, DisconnectCause::TooManyConnections,
             "this address already holds " + std::to_string(settings_.maxClientsPerAddress) +
                 " connections, the most one address may");
      forget(client);
      break;
  }
}

void RoomServer::onPacket(ClientId client, std::span<const uint8_t> packet, double now) {
  now_ = now;
  auto it = clients_.find(client);
  if (it == clients_.end()) return;
  ClientState& c = *it->second;

  // Every message is charged before any work is done on it; what is over the rate goes unread.
  const std::optional<PacketFraming> framing = readFraming(packet, 0);
  // A packet without readable framing, or with no messages in it, is charged as one message, so
  // that it is not free to send.
  const size_t messageCount = framing ? std::max<size_t>(framing->messages, 1) : 1;
  const size_t admitted = admit(c, messageCount, now);
  // admit may have refused the client for its excess; the record must go now, and nothing may use
  // c after that.
  if (c.closed) return forget(client);
  if (admitted == 0) return;
  // With 10 messages and 4 admitted, the packet is cut to the bytes of its first 4. The framing
  // can be read here: at least one message was admitted and more were counted, and an unreadable
  // packet counts as just one.
  if (admitted < messageCount) packet = packet.first(readFraming(packet, admitted)->keptBytes);

  if (!c.welcomed) {
    // Looked at before decoding, so that a client of another protocol version is told so even when
    // the rest of its packet cannot be decoded.
    const std::optional<uint16_t> version = peekHelloVersion(packet);
    if (version && *version != kProtocolVersion) {
      ++stats_.refusedVersion;
      refuse(c, DisconnectCause::VersionMismatch,
             "protocol version " + std::to_string(*version) + " is not served here (the server speaks " +
                 std::to_string(kProtocolVersion) + ")");
      return forget(client);
    }
  }

  std::vector<Message> messages;
  const DecodeError error =
      decodePacket(packet, DecodeLimits{.maxMessageBytes = settings_.maxMessageBytes}, messages);
  if (error != DecodeError::None) {
    // A welcomed client loses only this packet and stays connected; before the hello a bad packet
    // ends the connection.
    drop(c, error == DecodeError::MessageTooLarge ? DropReason::TooLarge : DropReason::Malformed,
         "a packet of " + std::to_string(packet.size()) + " bytes: " + std::string(describe(error)));
    if (!c.welcomed) {
      ++stats_.refusedHandshake;
      refuse(c, DisconnectCause::ProtocolViolation, "the first packet was not a valid hello");
      forget(client);
    }
    return;
  }
  take(c, messages);
  // Forgetting waits until take has returned, since the handlers below it still refer to c.
  if (c.closed) forget(client);
}

void RoomServer::onDisconnected(ClientId client) {
  auto it = clients_.find(client);
  if (it == clients_.end()) return;
  ClientState& c = *it->second;
  if (c.roomWorker) {
    // What the client sent before it went still reaches the room, ahead of its departure.
    forwardToRoom(c);
    toWorker(*c.roomWorker, ClientGone{c.id, true});
  }
  forget(client);
}

void RoomServer::onTooSlow(ClientId client, std::string_view why) {
  auto it = clients_.find(client);
  if (it == clients_.end()) return;
  ++stats_.closedTooSlow;
  refuse(*it->second, DisconnectCause::TooSlow, std::string(why));
  forget(client);
}

void RoomServer::tick(double now) {
  now_ = now;
  // Ids are gathered first, because forget erases from clients_ and would break the loop over it.
  std::vector<ClientId> late;
  for (auto& [id, c] : clients_)
    if (!c->welcomed && now - c->connectedAt > settings_.handshakeTimeoutSeconds) late.push_back(id);
  for (ClientId id : late) {
    ++stats_.refusedHandshake;
    refuse(*clients_.at(id), DisconnectCause::HandshakeTimeout, "no hello within the handshake time");
    forget(id);
  }
  closeIdle(now);
}

void RoomServer::closeIdle(double now) {
  std::vector<ClientState*> waiting;  // outside rooms, oldest first once sorted
  std::vector<ClientId> idle;
  for (auto& [id, c] : clients_) {
    // roomWorker is set as soon as a join begins, so a client on its way to a room does not count
    // as waiting.
    if (!c->welcomed || c->roomWorker) continue;
    if (now - c->outsideRoomSince > settings_.idleTimeoutSeconds)
      idle.push_back(id);
    else
      waiting.push_back(c.get());
  }
  for (ClientId id : idle) {
    ++stats_.closedIdle;
    refuse(*clients_.at(id), DisconnectCause::Idle,
           "outside any room for " + std::to_string(static_cast<long>(settings_.idleTimeoutSeconds)) + " s");
    forget(id);
  }
  // Clients outside rooms may not hold the reserve for long: the longest waiting give way.
  std::sort(waiting.begin(), waiting.end(),
            [](const ClientState* a, const ClientState* b) { return a->outsideRoomSince < b->outsideRoomSince; });
  // After the sort these are the first entries. With a grace of 10 s and waits of 30, 12 and 4 s,
  // pastGrace is 2.
  const size_t pastGrace = static_cast<size_t>(std::count_if(waiting.begin(), waiting.end(), [&](const ClientState* c) {
    return now - c->outsideRoomSince > settings_.reserveGraceSeconds;
  }));
  // All who wait are reported, but only those past the grace are offered. The lobby never returns
  // more than it was offered, so the loop below stays inside waiting.
  const size_t giveWay = lobby_.settleWaiting(worker_, waiting.size(), pastGrace);
  std::vector<ClientId> leaving;
  // Ids are copied out because forget destroys the states that waiting points to.
  for (size_t i = 0; i < giveWay; ++i) leaving.push_back(waiting[i]->id);
  for (ClientId id : leaving) {
    ++stats_.closedIdle;
    refuse(*clients_.at(id), DisconnectCause::Idle, "the server is nearly full and this client is in no room");
    forget(id);
  }
}

void RoomServer::shutdown() {
  for (auto& [id, c] : clients_) {
    link_.disconnect(id, DisconnectCause::ServerShutdown);
    if (c->admitted) lobby_.release(c->address);
  }
  clients_.clear();
  // Members go before the rooms they point into.
  members_.clear();
  rooms_.clear();
}

// ---- The client's side ------------------------------------------------------------------------

// A client sends only the client-to-server kinds.
template <class T>
void RoomServer::handle(ClientState& c, T& m) {
  if constexpr (kForRoom<T>) {
    if (!c.roomWorker) return drop(c, DropReason::NotInRoom, "a room message");
    // Only queued here: the room messages of one packet travel together when forwardToRoom is
    // called.
    c.forRoom.emplace_back(std::move(m));
  } else {
    drop(c, DropReason::UnexpectedMessage, "a server-to-client message");
  }
}

template <>
void RoomServer::handle(ClientState& c, Hello& m) {
  // A repeated hello is dropped without closing the connection, so nickname and idle time stay as
  // they were.
  if (c.welcomed) return drop(c, DropReason::UnexpectedMessage, "a second hello");
  if (m.gameVersion != settings_.gameVersion) {
    ++stats_.refusedVersion;
    return refuse(c, DisconnectCause::VersionMismatch,
                  "game version " + quotedForLog(m.gameVersion) + " is not served here (the server runs " +
                      quotedForLog(settings_.gameVersion) + ")");
  }
  if (!isValidNickname(m.nickname)) {
    ++stats_.refusedHandshake;
    return refuse(c, DisconnectCause::ProtocolViolation,
                  "a nickname is at most 32 printable characters");
  }
  c.welcomed = true;
  c.nickname = m.nickname;
  // Idle time counts from the welcome, not from the connection, which the handshake timeout
  // covers.
  c.outsideRoomSince = now_;
  log::info(clientName(c) + " connected as " + quotedForLog(c.nickname));
  link_.send(c.id, Welcome{static_cast<uint32_t>(settings_.maxMessageBytes)});
}

template <>
void RoomServer::handle(ClientState& c, SetNickname& m) {
  if (!isValidNickname(m.nickname)) return drop(c, DropReason::InvalidRequest, "an invalid nickname");
  // Copied before the message is moved on. Outside a room nobody else is told; the next
  // JoinRequest carries the name.
  c.nickname = m.nickname;
  if (c.roomWorker) c.forRoom.emplace_back(std::move(m));
}

template <>
void RoomServer::handle(ClientState& c, JoinRandomRoom&) {
  if (c.roomWorker) {
    drop(c, DropReason::InvalidRequest, "a random join from inside a room");
    // The request is answered even though it was dropped, so the client is not left waiting for a
    // result.
    return link_.send(c.id, RandomJoinFailed{});
  }
  // The seat is counted before the client arrives, so the room cannot close while the join is on
  // its way.
  const std::optional<Lobby::Seat> seat = lobby_.takeRandomSeat(worker_, now_);
  if (!seat) return link_.send(c.id, RandomJoinFailed{});
  enterRoom(c, seat->room, seat->worker);
}

template <>
void RoomServer::handle(ClientState& c, CreateRoom& m) {
  std::string failure;
  // Asked of the lobby only once the other checks have passed, because createRoom already
  // registers the room and its first seat.
  std::optional<uint64_t> serial;
  if (c.roomWorker)
    failure = "already in a room";
  else if (m.options.maxPlayers < 1 || m.options.maxPlayers > kMaxPlayersPerRoom)
    failure = "a room holds 1 to " + std::to_string(kMaxPlayersPerRoom) + " players";
  else if (!(serial = lobby_.createRoom(worker_, m.options, now_)))
    failure = "the server holds its maximum of " + std::to_string(settings_.maxRooms) + " rooms";
  if (!failure.empty()) return link_.send(c.id, CreateRoomFailed{failure});

  auto room = std::make_unique<Room>(*serial, "room-" + std::to_string(*serial));
  log::info(clientName(c) + " created " + room->name());
  // The room must be in rooms_ before enterRoom, which on this same worker runs the join at once
  // and looks it up.
  rooms_.emplace(*serial, std::move(room));
  ++stats_.roomsCreated;
  enterRoom(c, *serial, worker_);
}

template <>
void RoomServer::handle(ClientState& c, LeaveRoom& m) {
  if (!c.roomWorker) return link_.send(c.id, LeftRoom{});  // the client waits for it whatever its view of the room
  c.forRoom.emplace_back(m);
  // Set before forwarding: when the room is on this worker, the notice that clears it arrives
  // inside forwardToRoom. Set afterwards, it would stay on and the client's messages would be held
  // for good.
  c.settling = true;
  forwardToRoom(c);
}

// Starts a join for a seat the lobby has already counted. Both fields are set before the request
// goes out, since on this worker join and its notice run before toWorker returns.
void RoomServer::enterRoom(ClientState& c, uint64_t room, size_t worker) {
  c.roomWorker = worker;
  c.settling = true;
  toWorker(worker, JoinRequest{c.id, worker_, room, c.nickname});
}

void RoomServer::forwardToRoom(ClientState& c) {
  // This also covers a client without a room: forRoom is filled only while roomWorker is set, and
  // it is emptied before roomWorker is reset.
  if (c.forRoom.empty()) return;
  // The queue is emptied before the call, so when the notice comes back within it and take
  // forwards again, nothing is sent twice.
  toWorker(*c.roomWorker, RoomMessages{c.id, std::exchange(c.forRoom, {})});
}

// Counts the players in this worker's rooms, whichever worker their connections are on; clients
// outside rooms are left out.
size_t RoomServer::playerCount() const { return members_.size(); }

// Returns how many of the packet's messages the rate allows and counts the rest as dropped. It may
// refuse the client on the way, so the caller must check closed before using the result.
size_t RoomServer::admit(ClientState& c, size_t messages, double now) {
  const size_t admitted = c.rate.takeUpTo(messages, now);
  if (admitted == messages) return admitted;
  const size_t over = messages - admitted;
  const double rate = settings_.maxMessagesPerSecond;
  // At 100 a second, an excess of 50 left for 2 s shrinks by 20 to 30, and 80 more over the rate
  // make 110. max keeps a long quiet spell from building up credit.
  c.excess = std::max(0.0, c.excess - (now - c.excessAt) * rate * kExcessForgivenShare) + static_cast<double>(over);
  c.excessAt = now;
  drop(c, DropReason::RateLimited, std::to_string(over) + " messages over the rate");
  // drop has counted one of them already.
  stats_.dropped[static_cast<size_t>(DropReason::RateLimited)] += over - 1;
  if (c.excess > rate * kExcessSecondsToDisconnect) {
    ++stats_.closedOverRate;
    refuse(c, DisconnectCause::RateExceeded,
           "kept sending over " + std::to_string(static_cast<long>(rate)) + " messages a second");
  }
  return admitted;
}

// The record is destroyed here, so a caller must not use its ClientState afterwards. Forgetting an
// unknown client does nothing.
void RoomServer::forget(ClientId client) {
  auto it = clients_.find(client);
  if (it == clients_.end()) return;
  // Only an admitted client holds a place in the lobby; releasing for another would make its
  // counts too low.
  if (it->second->admitted) lobby_.release(it->second->address);
  clients_.erase(it);
}

// Ends a connection but leaves the record in place, marked closed, since callers up the stack
// still hold a reference to it; the outermost one calls forget.
void RoomServer::refuse(ClientState& c, DisconnectCause cause, std::string reason) {
  log::warning(clientName(c) + " refused: " + reason);
  // Sent ahead of the disconnect, so that the message is under way before the connection is
  // closed.
  link_.send(c.id, Refused{cause, reason});
  link_.disconnect(c.id, cause);
  if (c.roomWorker) {
    // Messages accepted earlier go to the room before the departure that would make it ignore
    // them.
    forwardToRoom(c);
    toWorker(*c.roomWorker, ClientGone{c.id, false});
    c.roomWorker.reset();
  }
  c.closed = true;
}

void RoomServer::drop(ClientState& c, DropReason reason, std::string_view detail) {
  drop(c.id, c.loggedDrops, reason, detail);
}

void RoomServer::drop(ClientId client, uint32_t& logged, DropReason reason, std::string_view detail) {
  const auto index = static_cast<size_t>(reason);
  // Counted before the early return, so the statistics include the drops that are not logged.
  ++stats_.dropped[index];
  if (logged & (1u << index)) return;
  // The reason's index picks the bit: index 3 sets the value 8.
  logged |= 1u << index;
  log::warning("client " + std::to_string(client) + ": dropped " + std::string(detail) + " (" +
               std::string(describe(reason)) + "; later drops of this kind are only counted)");
}

void RoomServer::toWorker(size_t worker, RoomRequest request) {
  // Handled on the spot, before this call returns, so callers must finish their own changes first;
  // another worker gets it through the link.
  if (worker == worker_) return onRequest(std::move(request));
  workers_->toWorker(worker, std::move(request));
}

void RoomServer::toWorker(size_t worker, ClientNotice notice) {
  if (worker == worker_) return onNotice(notice, now_);
  workers_->toWorker(worker, notice);
}

// ---- The room's side --------------------------------------------------------------------------

template <>
void RoomServer::handleInRoom(Member& m, const SetNickname& message) {
  m.nickname = message.nickname;
  // playerInfo reads the name from the member, so it has to be stored first.
  sendToOthers(*m.room, m.actor, NicknameChanged{playerInfo(m.client)});
}

template <>
void RoomServer::handleInRoom(Member& m, const LeaveRoom&) {
  log::info("client " + std::to_string(m.client) + " left " + m.room->name());
  // leave erases the member, so m must not be used after this.
  leave(m.client, true);
}

template <>
void RoomServer::handleInRoom(Member& m, const LoadScene& message) {
  Room& room = *m.room;
  if (room.master() != m.actor) return drop(m.client, m.loggedDrops, DropReason::NotMaster, "a scene load");
  if (!isPlainSceneName(message.sceneName))
    return drop(m.client, m.loggedDrops, DropReason::InvalidRequest,
                "a scene load of " + quotedForLog(message.sceneName) + ", not a plain scene name");
  // Kept for those who join later, which join sends before any object.
  room.setScene(message.sceneName);
  sendToOthers(room, m.actor, message);
}

template <>
void RoomServer::handleInRoom(Member& m, const CreateObject& message) {
  Room& room = *m.room;
  RoomPlayer* player = room.player(m.actor);
  const auto refuseIt = [&](DropReason reason, const std::string& detail) {
    drop(m.client, m.loggedDrops, reason, detail);
  };
  // Ids must rise but may skip: after N, N or a lower one is dropped and any higher one of the
  // same owner passes. This keeps the id unique among the room's objects.
  if (ownerOfId(message.id) != m.actor || message.id <= player->lastCreatedId)
    return refuseIt(DropReason::InvalidRequest,
                    "a creation under network id " + std::to_string(message.id) + ", outside its own or reused");
  if (message.templateName.empty()) return refuseIt(DropReason::InvalidRequest, "a creation without a template");
  // Without a set of networked templates this check is skipped and every template name passes.
  if (settings_.networkedTemplates && !settings_.networkedTemplates->contains(message.templateName))
    return refuseIt(DropReason::UndeclaredTemplate, "a creation of template " + quotedForLog(message.templateName) +
                                                        ", which no scene declares networked");
  if (player->objects >= settings_.maxObjectsPerClient)
    return refuseIt(DropReason::OverCap, "a creation past the " + std::to_string(settings_.maxObjectsPerClient) +
                                             " objects one client may have");
  if (room.objects().size() >= settings_.maxObjectsPerRoom)
    return refuseIt(DropReason::OverCap, "a creation past the " + std::to_string(settings_.maxObjectsPerRoom) +
                                             " objects one room may have");
  // Recorded only after all checks, so a refused creation does not use up its id.
  player->lastCreatedId = message.id;
  room.addObject(message);
  sendToOthers(room, m.actor, message);
}

template <>
void RoomServer::handleInRoom(Member& m, const DestroyObject& message) {
  Room& room = *m.room;
  if (!room.object(message.id))
    return drop(m.client, m.loggedDrops, DropReason::UnknownObject, "a removal of object " + std::to_string(message.id));
  // The master may also remove what a player who has left still has here.
  const ActorNumber owner = ownerOfId(message.id);
  if (owner != m.actor && (room.master() != m.actor || room.player(owner)))
    return drop(m.client, m.loggedDrops, DropReason::NotOwner, "a removal of object " + std::to_string(message.id));
  room.removeObject(message.id);
  sendToOthers(room, m.actor, message);
}

template <>
void RoomServer::handleInRoom(Member& m, const RemoteCall& message) {
  Room& room = *m.room;
  // Scene objects exist on every device that loaded the scene; the server does not list them.
  if (!isSceneObjectId(message.id) && !room.object(message.id))
    return drop(m.client, m.loggedDrops, DropReason::UnknownObject,
                "a call of " + quotedForLog(message.method) + " on object " + std::to_string(message.id));
  if (message.method.empty()) return drop(m.client, m.loggedDrops, DropReason::InvalidRequest, "a call without a name");
  // The receivers learn who sent it from the server alone. The sender runs its own share of All
  // and MasterClient itself.
  // Made a message once: handed on as a RelayedCall it would be copied again for each send.
  const Message relayed = RelayedCall{m.actor, message};
  if (message.target == RpcTarget::MasterClient) {
    // The master is found for certain: the sender is in the room, and master_ names one of the
    // players as long as there are any.
    if (room.master() != m.actor) link_.send(room.player(room.master())->client, relayed);
  } else {
    sendToOthers(room, m.actor, relayed);
  }
}

template <>
void RoomServer::handleInRoom(Member& m, const StreamState& message) {
  Room& room = *m.room;
  ObjectRecord* object = room.object(message.id);
  if (!object)
    return drop(m.client, m.loggedDrops, DropReason::UnknownObject, "a stream write for object " + std::to_string(message.id));
  if (ownerOfId(message.id) != m.actor)
    return drop(m.client, m.loggedDrops, DropReason::NotOwner, "a stream write for object " + std::to_string(message.id));
  const size_t bytes = storedBytes(message);
  const RoomPlayer& player = *room.player(m.actor);
  // The state being replaced is taken off first: with a cap of 1000, 900 kept, 200 of it for this
  // object, and 250 coming, the sum is 950 and passes. The room's cap below is reckoned the same
  // way.
  if (player.streamBytes - object->stateBytes + bytes > settings_.maxStreamBytesPerClient)
    return drop(m.client, m.loggedDrops, DropReason::OverCap,
                "a stream write past the " + std::to_string(settings_.maxStreamBytesPerClient) +
                    " bytes of states one client may have kept");
  if (room.streamBytes() - object->stateBytes + bytes > settings_.maxStreamBytesPerRoom)
    return drop(m.client, m.loggedDrops, DropReason::OverCap,
                "a stream write past the " + std::to_string(settings_.maxStreamBytesPerRoom) +
                    " bytes of states one room may have kept");
  // Takes the same byte count that was checked, so the totals match what the next write is
  // measured against.
  room.setState(*object, message, bytes);
  sendToOthers(room, m.actor, message);
}

// Seats a client that the lobby has already counted, brings it up to date, then tells the others
// and last its own worker.
void RoomServer::join(const JoinRequest& request) {
  auto found = rooms_.find(request.room);
  if (found == rooms_.end()) {  // never: the seat taken for the client keeps the room open
    log::error("client " + std::to_string(request.client) + " was sent to a room that is not here");
    link_.send(request.client, RandomJoinFailed{});
    // Ends the settling on the client's worker and puts the client back outside any room.
    return toWorker(request.clientWorker, ClientNotice{request.client, false});
  }
  Room& room = *found->second;
  const ActorNumber actor = room.add(request.client).actor;
  // Registered before the list of players is built, because playerInfo looks each of them up in
  // members_, the newcomer included.
  members_[request.client] = Member{request.client, &room, actor, request.clientWorker, request.nickname};

  JoinedRoom joined{room.name(), actor, room.master(), {}};
  for (const RoomPlayer& p : room.players()) joined.players.push_back(playerInfo(p.client));
  link_.send(request.client, joined);
  // The newcomer meets the room as it is: scene first, then every live object, then its state.
  if (!room.scene().empty()) link_.send(request.client, LoadScene{room.scene()});
  for (const auto& [serial, object] : room.objects()) link_.send(request.client, object.creation);
  for (const auto& [serial, object] : room.objects())
    if (object.lastState) link_.send(request.client, *object.lastState);
  sendToOthers(room, actor, PlayerEntered{playerInfo(request.client)});
  log::info("client " + std::to_string(request.client) + " joined " + room.name() + " as player " +
            std::to_string(actor) + " (" + std::to_string(room.players().size()) + " in the room)");
  // Comes last, as it lets the client's held messages through, and those expect the room to know
  // the client.
  toWorker(request.clientWorker, ClientNotice{request.client, true});
}

// Takes a member out of its room; the client must be in members_, which is not checked here.
// tellClient is false when the connection is ending, and then neither the client nor its worker is
// told.
void RoomServer::leave(ClientId client, bool tellClient) {
  auto it = members_.find(client);
  Room& room = *it->second.room;
  const ActorNumber actor = it->second.actor;
  // Copied out, since the member is erased on the next line.
  const size_t clientWorker = it->second.clientWorker;
  members_.erase(it);
  const bool masterChanged = room.remove(actor);
  sendToOthers(room, actor, PlayerLeft{actor});
  // The leaver is announced before its successor as master. The 0 stands for no player, so
  // everyone gets this, the new master too.
  if (masterChanged) sendToOthers(room, 0, MasterClientChanged{room.master()});
  if (tellClient) {
    link_.send(client, LeftRoom{});
    toWorker(clientWorker, ClientNotice{client, false});
  }
  // The lobby also counts seats of clients still on their way, so a room without players stays
  // open until the last of them has come and gone.
  if (lobby_.releaseSeat(room.serial(), now_) == 0) {
    log::info(room.name() + " closed");
    // room refers to what is erased here and must not be used after it.
    rooms_.erase(room.serial());
  }
}

PlayerInfo RoomServer::playerInfo(ClientId client) const {
  const Member& m = members_.at(client);
  return PlayerInfo{m.actor, m.nickname};
}

void RoomServer::sendToOthers(const Room& room, ActorNumber except, const Message& message) {
  for (const RoomPlayer& p : room.players())
    if (p.actor != except) link_.send(p.client, message);
}

// ---- Dispatch, after every handler ------------------------------------------------------------

void RoomServer::onRequest(RoomRequest request) {
  if (auto* join = std::get_if<JoinRequest>(&request)) return this->join(*join);
  if (auto* gone = std::get_if<ClientGone>(&request)) {
    auto it = members_.find(gone->client);
    // The client may have left the room already, when its connection ended before the notice of
    // that leave arrived.
    if (it == members_.end()) return;
    if (gone->disconnected)
      log::info("client " + std::to_string(gone->client) + " disconnected, leaving " + it->second.room->name());
    return leave(gone->client, false);
  }
  auto& forwarded = std::get<RoomMessages>(request);
  for (const Message& message : forwarded.messages) {
    // Looked up again for each message, because a LeaveRoom among them erases the member.
    auto it = members_.find(forwarded.client);
    if (it == members_.end()) return;  // it left with an earlier one
    std::visit(
        [&](const auto& m) {
          // Chosen at compile time, so the kinds that never go to a room need no handleInRoom.
          if constexpr (kForRoom<std::decay_t<decltype(m)>>) handleInRoom(it->second, m);
        },
        message);
  }
}

void RoomServer::onNotice(const ClientNotice& notice, double now) {
  now_ = now;
  auto it = clients_.find(notice.client);
  // The client may have disconnected while the notice was on its way.
  if (it == clients_.end()) return;
  ClientState& c = *it->second;
  c.settling = false;
  if (!notice.joined) {
    c.roomWorker.reset();
    c.outsideRoomSince = now;
  }
  // Taken out first, because a held message may start another join or leave, and take then puts
  // the rest back into c.held.
  std::vector<Message> held = std::exchange(c.held, {});
  take(c, held);
  if (c.closed) forget(notice.client);
}

// Handles messages in the order sent, up to a join or leave that has not settled. For a random
// join followed by two creations, with the room on another worker, the join is dispatched and the
// creations are held until onNotice calls this again.
void RoomServer::take(ClientState& c, std::vector<Message>& messages) {
  for (size_t i = 0; i < messages.size(); ++i) {
    if (c.settling) {
      // Appended at the end, message i included, so those held from earlier packets stay in front.
      c.held.insert(c.held.end(), std::make_move_iterator(messages.begin() + static_cast<ptrdiff_t>(i)),
                    std::make_move_iterator(messages.end()));
      break;
    }
    dispatch(c, messages[i]);
    // Messages after a refusal are discarded; refuse has already forwarded what came before.
    if (c.closed) return;
  }
  // Sends the gathered room messages as one request instead of one for each.
  forwardToRoom(c);
}

void RoomServer::dispatch(ClientState& c, Message& message) {
  // Until a hello is accepted, any other message ends the connection.
  if (!c.welcomed && !std::holds_alternative<Hello>(message)) {
    ++stats_.refusedHandshake;
    return refuse(c, DisconnectCause::ProtocolViolation, "the first message was not a hello");
  }
  ++stats_.messagesHandled;
  std::visit(
      [&](auto& m) {
        // The room messages before this one reach the room first: the client's order holds.
        if constexpr (!kForRoom<std::decay_t<decltype(m)>>) forwardToRoom(c);
        // Overload resolution on the message's type leads to its own specialization, or to the
        // general handle for kinds that have none.
        handle(c, m);
      },
      message);
}

}  // namespace engine::net
