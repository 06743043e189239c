#include "engine/net/server/room_server.h"

#include "engine/core/log.h"
#include "engine/net/protocol/codec.h"
#include "engine/net/protocol/nickname.h"
#include "room.h"
#include "token_bucket.h"

namespace engine::net {

struct ClientState {
  ClientState(ClientId clientId, double now, double rate)
      : id(clientId), connectedAt(now), rate(rate, now) {}

  ClientId id;
  double connectedAt;
  bool welcomed = false;
  bool closed = false;  // refused: forgotten once the current packet is done
  std::string nickname;
  Room* room = nullptr;
  ActorNumber actor = 0;
  TokenBucket rate;
  uint32_t loggedDrops = 0;  // one bit per DropReason: each kind is logged once per client
};

namespace {

std::string clientName(const ClientState& c) { return "client " + std::to_string(c.id); }

PlayerInfo playerInfo(const ClientState& c) { return PlayerInfo{c.actor, c.nickname}; }

}  // namespace

RoomServer::RoomServer(ServerSettings settings, ServerLink& link)
    : settings_(std::move(settings)), link_(link) {}

RoomServer::~RoomServer() = default;

void RoomServer::onConnected(ClientId client, double now) {
  auto state = std::make_unique<ClientState>(client, now, settings_.maxMessagesPerSecond);
  ClientState& c = *state;
  const bool full = clients_.size() >= settings_.maxClients;
  clients_[client] = std::move(state);
  ++stats_.connections;
  if (full) {
    ++stats_.refusedFull;
    refuse(c, DisconnectCause::ServerFull,
           "the server is full (" + std::to_string(settings_.maxClients) + " clients)");
    clients_.erase(client);
  }
}

void RoomServer::onPacket(ClientId client, std::span<const uint8_t> packet, double now) {
  auto it = clients_.find(client);
  if (it == clients_.end()) return;
  ClientState& c = *it->second;

  if (!c.welcomed) {
    const std::optional<uint16_t> version = peekHelloVersion(packet);
    if (version && *version != kProtocolVersion) {
      ++stats_.refusedVersion;
      refuse(c, DisconnectCause::VersionMismatch,
             "protocol version " + std::to_string(*version) + " is not served here (the server speaks " +
                 std::to_string(kProtocolVersion) + ")");
      clients_.erase(it);
      return;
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
      clients_.erase(it);
    }
    return;
  }
  for (const Message& m : messages) {
    dispatch(c, m, now);
    if (c.closed) {
      clients_.erase(it);
      return;
    }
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
  clients_.erase(it);
}

void RoomServer::tick(double now) {
  std::vector<ClientState*> late;
  for (auto& [id, c] : clients_)
    if (!c->welcomed && now - c->connectedAt > settings_.handshakeTimeoutSeconds) late.push_back(c.get());
  for (ClientState* c : late) {
    ++stats_.refusedHandshake;
    refuse(*c, DisconnectCause::HandshakeTimeout, "no hello within the handshake time");
    clients_.erase(c->id);
  }
}

void RoomServer::shutdown() {
  for (auto& [id, c] : clients_) link_.disconnect(id, DisconnectCause::ServerShutdown);
  clients_.clear();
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
                  "game version \"" + m.gameVersion + "\" is not served here (the server runs \"" +
                      settings_.gameVersion + "\")");
  }
  if (!isValidNickname(m.nickname)) {
    ++stats_.refusedHandshake;
    return refuse(c, DisconnectCause::ProtocolViolation,
                  "a nickname is at most 32 printable characters");
  }
  c.welcomed = true;
  c.nickname = m.nickname;
  log::info(clientName(c) + " connected as \"" + c.nickname + "\"");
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
  if (m.sceneName.empty()) return drop(c, DropReason::InvalidRequest, "a scene load without a name");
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
  if (ownerOfId(m.id) != c.actor && room->master() != c.actor)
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
                "a call of \"" + m.method + "\" on object " + std::to_string(m.id));
  if (m.method.empty()) return drop(c, DropReason::InvalidRequest, "a call without a name");
  // The receivers learn who sent it from the server alone. The sender runs its own share of All
  // and MasterClient itself.
  const RelayedCall relayed{c.actor, m};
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
  object->lastState = m;
  sendToOthers(*room, c.actor, m);
}

// ---- Helpers ----------------------------------------------------------------------------------

void RoomServer::dispatch(ClientState& c, const Message& message, double now) {
  if (!c.welcomed && !std::holds_alternative<Hello>(message)) {
    ++stats_.refusedHandshake;
    return refuse(c, DisconnectCause::ProtocolViolation, "the first message was not a hello");
  }
  // Leaving is never rate-limited: a client that lost it would wait for the room forever.
  if (!std::holds_alternative<LeaveRoom>(message) && !c.rate.take(now))
    return drop(c, DropReason::RateLimited, "messages over the rate");
  ++stats_.messagesHandled;
  std::visit([&](const auto& m) { handle(c, m); }, message);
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
