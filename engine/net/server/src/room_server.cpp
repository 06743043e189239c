#include "engine/net/server/room_server.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/net/protocol/codec.h"
#include "engine/net/protocol/nickname.h"
#include "log_text.h"
#include "room.h"
#include "token_bucket.h"

namespace engine::net {

struct ClientState {
  ClientState(ClientId clientId, double now, double rate, SourceAddress from)
      : id(clientId), connectedAt(now), address(from), outsideRoomSince(now), rate(rate, now), excessAt(now) {}

  ClientId id;
  double connectedAt;
  SourceAddress address;
  double outsideRoomSince;
  bool welcomed = false;
  bool closed = false;  // refused: forgotten once the current packet is done
  std::string nickname;
  Room* room = nullptr;
  ActorNumber actor = 0;
  TokenBucket rate;
  // Messages dropped over the rate, forgiven slowly: past a bound the client is disconnected.
  double excess = 0;
  double excessAt;
  uint32_t loggedDrops = 0;  // one bit per DropReason: each kind is logged once per client
};

namespace {

// Dropped messages over the rate are forgiven at a tenth of the rate; a client that has this
// many seconds' worth of them outstanding keeps exceeding the rate and is disconnected.
constexpr double kExcessForgivenShare = 0.1;
constexpr double kExcessSecondsToDisconnect = 3;

std::string clientName(const ClientState& c) { return "client " + std::to_string(c.id); }

// A scene name as the master may send it: a plain name, never a path.
bool isPlainSceneName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c == '/' || c == '\\' || c < 0x20 || c == 0x7f;
  });
}

PlayerInfo playerInfo(const ClientState& c) { return PlayerInfo{c.actor, c.nickname}; }

}  // namespace

RoomServer::RoomServer(ServerSettings settings, ServerLink& link)
    : settings_(std::move(settings)), link_(link) {}

RoomServer::~RoomServer() = default;

void RoomServer::onConnected(ClientId client, double now, SourceAddress address) {
  now_ = now;
  auto state = std::make_unique<ClientState>(client, now, settings_.maxMessagesPerSecond, address);
  ClientState& c = *state;
  const bool full = clients_.size() >= settings_.maxClients;
  const bool addressFull = perAddress_[address] >= settings_.maxClientsPerAddress;
  clients_[client] = std::move(state);
  ++perAddress_[address];
  ++stats_.connections;
  if (full) {
    ++stats_.refusedFull;
    refuse(c, DisconnectCause::ServerFull,
           "the server is full (" + std::to_string(settings_.maxClients) + " clients)");
    forget(client);
  } else if (addressFull) {
    ++stats_.refusedPerAddress;
    refuse(c, DisconnectCause::TooManyConnections,
           "this address already holds " + std::to_string(settings_.maxClientsPerAddress) +
               " connections, the most one address may");
    forget(client);
  }
}

void RoomServer::onPacket(ClientId client, std::span<const uint8_t> packet, double now) {
  now_ = now;
  auto it = clients_.find(client);
  if (it == clients_.end()) return;
  ClientState& c = *it->second;

  // Every message is charged before any work is done on it; what is over the rate goes unread.
  const std::optional<PacketFraming> framing = readFraming(packet, 0);
  const size_t messageCount = framing ? std::max<size_t>(framing->messages, 1) : 1;
  const size_t admitted = admit(c, messageCount, now);
  if (c.closed) return forget(client);
  if (admitted == 0) return;
  if (admitted < messageCount) packet = packet.first(readFraming(packet, admitted)->keptBytes);

  if (!c.welcomed) {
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
    drop(c, error == DecodeError::MessageTooLarge ? DropReason::TooLarge : DropReason::Malformed,
         "a packet of " + std::to_string(packet.size()) + " bytes: " + std::string(describe(error)));
    if (!c.welcomed) {
      ++stats_.refusedHandshake;
      refuse(c, DisconnectCause::ProtocolViolation, "the first packet was not a valid hello");
      forget(client);
    }
    return;
  }
  for (const Message& m : messages) {
    dispatch(c, m);
    if (c.closed) return forget(client);
  }
}

void RoomServer::onDisconnected(ClientId client) {
  auto it = clients_.find(client);
  if (it == clients_.end()) return;
  ClientState& c = *it->second;
  if (c.room) {
    log::info(clientName(c) + " disconnected, leaving " + c.room->name());
    leave(c, false);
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
    if (!c->welcomed || c->room) continue;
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
  const size_t share = settings_.maxClients - std::min(settings_.reservedClients, settings_.maxClients);
  if (waiting.size() <= share) return;
  std::sort(waiting.begin(), waiting.end(),
            [](const ClientState* a, const ClientState* b) { return a->outsideRoomSince < b->outsideRoomSince; });
  std::vector<ClientId> giveWay;
  for (size_t i = 0; i < waiting.size() - share; ++i)
    if (now - waiting[i]->outsideRoomSince > settings_.reserveGraceSeconds) giveWay.push_back(waiting[i]->id);
  for (ClientId id : giveWay) {
    ++stats_.closedIdle;
    refuse(*clients_.at(id), DisconnectCause::Idle, "the server is nearly full and this client is in no room");
    forget(id);
  }
}

void RoomServer::shutdown() {
  for (auto& [id, c] : clients_) link_.disconnect(id, DisconnectCause::ServerShutdown);
  clients_.clear();
  perAddress_.clear();
  rooms_.clear();
}

// ---- Message handlers -------------------------------------------------------------------------

// A client sends only the client-to-server kinds.
template <class T>
void RoomServer::handle(ClientState& c, const T&) {
  drop(c, DropReason::UnexpectedMessage, "a server-to-client message");
}

template <>
void RoomServer::handle(ClientState& c, const Hello& m) {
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
  c.outsideRoomSince = now_;
  log::info(clientName(c) + " connected as " + quotedForLog(c.nickname));
  link_.send(c.id, Welcome{static_cast<uint32_t>(settings_.maxMessageBytes)});
}

template <>
void RoomServer::handle(ClientState& c, const SetNickname& m) {
  if (!isValidNickname(m.nickname)) return drop(c, DropReason::InvalidRequest, "an invalid nickname");
  c.nickname = m.nickname;
  if (Room* room = roomOf(c)) sendToOthers(*room, c.actor, NicknameChanged{playerInfo(c)});
}

template <>
void RoomServer::handle(ClientState& c, const JoinRandomRoom&) {
  if (c.room) {
    drop(c, DropReason::InvalidRequest, "a random join from inside a room");
    return link_.send(c.id, RandomJoinFailed{});
  }
  for (auto& [serial, room] : rooms_) {
    if (room->findable()) return join(c, *room);
  }
  link_.send(c.id, RandomJoinFailed{});
}

template <>
void RoomServer::handle(ClientState& c, const CreateRoom& m) {
  std::string failure;
  if (c.room)
    failure = "already in a room";
  else if (m.options.maxPlayers < 1 || m.options.maxPlayers > kMaxPlayersPerRoom)
    failure = "a room holds 1 to " + std::to_string(kMaxPlayersPerRoom) + " players";
  else if (rooms_.size() >= settings_.maxRooms)
    failure = "the server holds its maximum of " + std::to_string(settings_.maxRooms) + " rooms";
  if (!failure.empty()) return link_.send(c.id, CreateRoomFailed{failure});

  const uint64_t serial = nextRoomSerial_++;
  auto room = std::make_unique<Room>(serial, "room-" + std::to_string(serial), m.options);
  Room& r = *room;
  rooms_.emplace(serial, std::move(room));
  ++stats_.roomsCreated;
  log::info(clientName(c) + " created " + r.name());
  join(c, r);
}

template <>
void RoomServer::handle(ClientState& c, const LeaveRoom&) {
  if (c.room) {
    log::info(clientName(c) + " left " + c.room->name());
    leave(c, true);
  } else {
    link_.send(c.id, LeftRoom{});  // the client waits for it whatever its view of the room
  }
}

template <>
void RoomServer::handle(ClientState& c, const LoadScene& m) {
  Room* room = roomOf(c);
  if (!room) return;
  if (room->master() != c.actor) return drop(c, DropReason::NotMaster, "a scene load");
  if (!isPlainSceneName(m.sceneName))
    return drop(c, DropReason::InvalidRequest, "a scene load of " + quotedForLog(m.sceneName) + ", not a plain scene name");
  room->setScene(m.sceneName);
  sendToOthers(*room, c.actor, m);
}

template <>
void RoomServer::handle(ClientState& c, const CreateObject& m) {
  Room* room = roomOf(c);
  if (!room) return;
  RoomPlayer* player = room->player(c.actor);
  if (ownerOfId(m.id) != c.actor || m.id <= player->lastCreatedId)
    return drop(c, DropReason::InvalidRequest,
                "a creation under network id " + std::to_string(m.id) + ", outside its own or reused");
  if (m.templateName.empty()) return drop(c, DropReason::InvalidRequest, "a creation without a template");
  if (settings_.networkedTemplates && !settings_.networkedTemplates->contains(m.templateName))
    return drop(c, DropReason::UndeclaredTemplate,
                "a creation of template " + quotedForLog(m.templateName) + ", which no scene declares networked");
  if (player->objects >= settings_.maxObjectsPerClient)
    return drop(c, DropReason::OverCap,
                "a creation past the " + std::to_string(settings_.maxObjectsPerClient) + " objects one client may have");
  if (room->objects().size() >= settings_.maxObjectsPerRoom)
    return drop(c, DropReason::OverCap,
                "a creation past the " + std::to_string(settings_.maxObjectsPerRoom) + " objects one room may have");
  player->lastCreatedId = m.id;
  room->addObject(m);
  sendToOthers(*room, c.actor, m);
}

template <>
void RoomServer::handle(ClientState& c, const DestroyObject& m) {
  Room* room = roomOf(c);
  if (!room) return;
  if (!room->object(m.id))
    return drop(c, DropReason::UnknownObject, "a removal of object " + std::to_string(m.id));
  // The master may also remove what a player who has left still has here.
  const ActorNumber owner = ownerOfId(m.id);
  if (owner != c.actor && (room->master() != c.actor || room->player(owner)))
    return drop(c, DropReason::NotOwner, "a removal of object " + std::to_string(m.id));
  room->removeObject(m.id);
  sendToOthers(*room, c.actor, m);
}

template <>
void RoomServer::handle(ClientState& c, const RemoteCall& m) {
  Room* room = roomOf(c);
  if (!room) return;
  // Scene objects exist on every device that loaded the scene; the server does not list them.
  if (!isSceneObjectId(m.id) && !room->object(m.id))
    return drop(c, DropReason::UnknownObject,
                "a call of " + quotedForLog(m.method) + " on object " + std::to_string(m.id));
  if (m.method.empty()) return drop(c, DropReason::InvalidRequest, "a call without a name");
  // The receivers learn who sent it from the server alone. The sender runs its own share of All
  // and MasterClient itself.
  // Made a message once: handed on as a RelayedCall it would be copied again for each send.
  const Message relayed = RelayedCall{c.actor, m};
  if (m.target == RpcTarget::MasterClient) {
    if (room->master() != c.actor) link_.send(room->player(room->master())->client, relayed);
  } else {
    sendToOthers(*room, c.actor, relayed);
  }
}

template <>
void RoomServer::handle(ClientState& c, const StreamState& m) {
  Room* room = roomOf(c);
  if (!room) return;
  ObjectRecord* object = room->object(m.id);
  if (!object) return drop(c, DropReason::UnknownObject, "a stream write for object " + std::to_string(m.id));
  if (ownerOfId(m.id) != c.actor)
    return drop(c, DropReason::NotOwner, "a stream write for object " + std::to_string(m.id));
  const size_t bytes = storedBytes(m);
  const RoomPlayer& player = *room->player(c.actor);
  if (player.streamBytes - object->stateBytes + bytes > settings_.maxStreamBytesPerClient)
    return drop(c, DropReason::OverCap,
                "a stream write past the " + std::to_string(settings_.maxStreamBytesPerClient) +
                    " bytes of states one client may have kept");
  if (room->streamBytes() - object->stateBytes + bytes > settings_.maxStreamBytesPerRoom)
    return drop(c, DropReason::OverCap,
                "a stream write past the " + std::to_string(settings_.maxStreamBytesPerRoom) +
                    " bytes of states one room may have kept");
  room->setState(*object, m, bytes);
  sendToOthers(*room, c.actor, m);
}

// ---- Helpers ----------------------------------------------------------------------------------

void RoomServer::dispatch(ClientState& c, const Message& message) {
  if (!c.welcomed && !std::holds_alternative<Hello>(message)) {
    ++stats_.refusedHandshake;
    return refuse(c, DisconnectCause::ProtocolViolation, "the first message was not a hello");
  }
  ++stats_.messagesHandled;
  std::visit([&](const auto& m) { handle(c, m); }, message);
}

size_t RoomServer::playerCount() const {
  size_t players = 0;
  for (const auto& [serial, room] : rooms_) players += room->players().size();
  return players;
}

size_t RoomServer::admit(ClientState& c, size_t messages, double now) {
  const size_t admitted = c.rate.takeUpTo(messages, now);
  if (admitted == messages) return admitted;
  const size_t over = messages - admitted;
  const double rate = settings_.maxMessagesPerSecond;
  c.excess = std::max(0.0, c.excess - (now - c.excessAt) * rate * kExcessForgivenShare) + static_cast<double>(over);
  c.excessAt = now;
  drop(c, DropReason::RateLimited, std::to_string(over) + " messages over the rate");
  stats_.dropped[static_cast<size_t>(DropReason::RateLimited)] += over - 1;
  if (c.excess > rate * kExcessSecondsToDisconnect) {
    ++stats_.closedOverRate;
    refuse(c, DisconnectCause::RateExceeded,
           "kept sending over " + std::to_string(static_cast<long>(rate)) + " messages a second");
  }
  return admitted;
}

void RoomServer::forget(ClientId client) {
  auto it = clients_.find(client);
  if (it == clients_.end()) return;
  auto count = perAddress_.find(it->second->address);
  if (count != perAddress_.end() && --count->second == 0) perAddress_.erase(count);
  clients_.erase(it);
}

void RoomServer::refuse(ClientState& c, DisconnectCause cause, std::string reason) {
  log::warning(clientName(c) + " refused: " + reason);
  link_.send(c.id, Refused{cause, reason});
  link_.disconnect(c.id, cause);
  if (c.room) leave(c, false);
  c.closed = true;
}

void RoomServer::drop(ClientState& c, DropReason reason, std::string_view detail) {
  const auto index = static_cast<size_t>(reason);
  ++stats_.dropped[index];
  if (c.loggedDrops & (1u << index)) return;
  c.loggedDrops |= 1u << index;
  log::warning(clientName(c) + ": dropped " + std::string(detail) + " (" +
               std::string(describe(reason)) + "; later drops of this kind are only counted)");
}

Room* RoomServer::roomOf(ClientState& c) {
  if (!c.room) drop(c, DropReason::NotInRoom, "a room message");
  return c.room;
}

void RoomServer::join(ClientState& c, Room& room) {
  const RoomPlayer& player = room.add(c.id);
  c.room = &room;
  c.actor = player.actor;

  JoinedRoom joined{room.name(), c.actor, room.master(), {}};
  for (const RoomPlayer& p : room.players()) joined.players.push_back(playerInfo(*clients_.at(p.client)));
  link_.send(c.id, joined);
  // The newcomer meets the room as it is: scene first, then every live object, then its state.
  if (!room.scene().empty()) link_.send(c.id, LoadScene{room.scene()});
  for (const auto& [serial, object] : room.objects()) link_.send(c.id, object.creation);
  for (const auto& [serial, object] : room.objects())
    if (object.lastState) link_.send(c.id, *object.lastState);
  sendToOthers(room, c.actor, PlayerEntered{playerInfo(c)});
  log::info(clientName(c) + " joined " + room.name() + " as player " + std::to_string(c.actor) + " (" +
            std::to_string(room.players().size()) + " in the room)");
}

void RoomServer::leave(ClientState& c, bool tellClient) {
  Room& room = *c.room;
  const ActorNumber actor = c.actor;
  const bool masterChanged = room.remove(actor);
  sendToOthers(room, actor, PlayerLeft{actor});
  if (masterChanged) sendToOthers(room, 0, MasterClientChanged{room.master()});
  if (tellClient) link_.send(c.id, LeftRoom{});
  c.room = nullptr;
  c.actor = 0;
  c.outsideRoomSince = now_;
  if (room.empty()) {
    log::info(room.name() + " closed");
    rooms_.erase(room.serial());
  }
}

void RoomServer::sendToOthers(const Room& room, ActorNumber except, const Message& message) {
  for (const RoomPlayer& p : room.players())
    if (p.actor != except) link_.send(p.client, message);
}

}  // namespace engine::net
