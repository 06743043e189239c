/*
 * Keeps the connection, the room and its networked objects in step with a server, and turns
 * messages into events for the caller. Requests check the state and encode into outgoing_, which
 * flush() hands to the transport. update() puts what arrives into pending_. pollEvent() applies it
 * from there, changing the state and filling ready_, so the state follows the events handed out
 * and not the moment of arrival. Local scene loads and the local share of calls pass through the
 * same queue. A caller therefore has to run update() and pollEvent() regularly.
 */
#include "engine/net/net_client.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/net/protocol/nickname.h"

namespace engine::net {
namespace {

// Merges several lambdas into one visitor. The using declaration puts their call operators into
// one overload set; without it a call would be ambiguous between the bases.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// Traffic of a room, which means nothing outside it.
bool needsRoom(const Message& m) {
  return std::visit(
      [](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // The list serves two places: apply() drops these kinds outside a room, and abandonRoom()
        // takes them out of pending_. A new room message has to be added here, or leftovers of an
        // old room would still be applied.
        return std::is_same_v<T, PlayerEntered> || std::is_same_v<T, PlayerLeft> ||
               std::is_same_v<T, MasterClientChanged> || std::is_same_v<T, NicknameChanged> ||
               std::is_same_v<T, LoadScene> || std::is_same_v<T, CreateObject> ||
               std::is_same_v<T, DestroyObject> || std::is_same_v<T, RelayedCall> ||
               std::is_same_v<T, StreamState>;
      },
      m);
}

// Marks the events that abandonRoom() leaves in ready_, since dropping one would leave a creation
// or a removal without its partner.
bool isObjectEvent(const NetEvent& e) {
  return std::holds_alternative<events::ObjectCreated>(e) ||
         std::holds_alternative<events::ObjectDestroyed>(e);
}

}  // namespace

NetClient::NetClient(TransportFactory factory) : factory_(std::move(factory)) {}

NetClient::~NetClient() = default;

// ---- Connection -------------------------------------------------------------------------------

void NetClient::connect(std::string_view gameVersion) {
  // After a loss the state stays as it was until pollEvent() has applied the queued close, so a
  // reconnect before that is ignored.
  if (state_ != State::Disconnected) {
    log::warning("net: connect ignored, a connection already exists");
    return;
  }
  gameVersion_ = gameVersion;
  // A refusal kept from the previous connection would be reported by closed() as the cause of the
  // next loss.
  refusal_.reset();
  lastLoss_.reset();
  transport_ = factory_(gameVersion_);
  state_ = State::Connecting;
  transport_->connect();
}

void NetClient::disconnect() {
  if (state_ == State::Disconnected || state_ == State::Disconnecting) return;
  flush();
  // LeftRoom is made ready here without waiting for the server. closed() later finds Disconnecting
  // and so does not report the room a second time.
  if (state_ == State::InRoom || state_ == State::Leaving) {
    abandonRoom();
    ready_.push_back(events::LeftRoom{});
  }
  state_ = State::Disconnecting;
  transport_->disconnect();
}

// True once a Welcome has been applied, and still true while a leave waits for its confirmation.
bool NetClient::isConnected() const {
  return state_ == State::Connected || state_ == State::InRoom || state_ == State::Leaving;
}

// The name is kept for the Hello that update() sends when a transport connects; a server that has
// already welcomed this client is told by message. An invalid name leaves the old one in place.
bool NetClient::setNickname(std::string_view nickname) {
  if (!isValidNickname(nickname)) {
    log::warning("net: a nickname is at most 32 printable characters; kept \"" + nickname_ + "\"");
    return false;
  }
  nickname_ = nickname;
  if (isConnected()) queue(SetNickname{nickname_});
  // The own entry changes at once, without waiting for an answer.
  for (PlayerInfo& p : players_)
    if (p.actor == localActor_) p.nickname = nickname_;
  return true;
}

// ---- Matchmaking ------------------------------------------------------------------------------

void NetClient::joinRandomRoom() {
  // matchmaking_ stays set from a queued request until its answer or the end of the connection,
  // which keeps a second join from overlapping the first. A room being left also blocks a join, as
  // the state returns to Connected only with the server's LeftRoom.
  if (state_ != State::Connected || matchmaking_) {
    log::warning("net: a random join needs a connection outside any room and no other join under way");
    return;
  }
  // Set only if the message was queued: a refused one gets no answer that could clear the flag.
  if (queue(JoinRandomRoom{})) matchmaking_ = true;
  // Goes out now instead of waiting for the send interval.
  flush();
}

void NetClient::createRoom(const RoomOptions& options) {
  if (state_ != State::Connected || matchmaking_) {
    log::warning("net: creating a room needs a connection outside any room and no other join under way");
    return;
  }
  if (queue(CreateRoom{options})) matchmaking_ = true;
  flush();
}

void NetClient::leaveRoom() {
  if (!requireRoom("leaving the room")) return;
  // What this device sent before leaving still goes first.
  queue(LeaveRoom{});
  flush();
  // The room's state goes now, while the LeftRoom event waits for the server's confirmation. Room
  // messages still in flight are ignored in the meantime.
  abandonRoom();
  state_ = State::Leaving;
}

// Null outside a room, where players_ is empty. Do not keep the pointer across a pollEvent(),
// which may change the list.
const PlayerInfo* NetClient::localPlayer() const {
  for (const PlayerInfo& p : players_)
    if (p.actor == localActor_) return &p;
  return nullptr;
}

// Takes the player after this one in players_ order and wraps at the end: with actors 1, 2 and 5
// listed in that order, actor 2 gets 5 and actor 5 gets 1. Null when this player is alone.
const PlayerInfo* NetClient::nextPlayer() const {
  if (players_.size() < 2) return nullptr;
  auto it = std::find_if(players_.begin(), players_.end(),
                         [&](const PlayerInfo& p) { return p.actor == localActor_; });
  if (it == players_.end()) return nullptr;
  return ++it == players_.end() ? &players_.front() : &*it;
}

// ---- Scenes and objects -----------------------------------------------------------------------

bool NetClient::loadSceneForAll(std::string_view sceneName) {
  if (!requireRoom("a scene load for all")) return false;
  if (!isMasterClient()) {
    log::warning("net: only the master client loads a scene for all");
    return false;
  }
  if (sceneName.empty() || sceneName.size() > kMaxNameBytes) {
    log::warning("net: a scene name is 1 to 128 bytes");
    return false;
  }
  if (!queue(LoadScene{std::string(sceneName)})) return false;
  // The own load lines up behind traffic already received. As a LocalSceneLoad it skips the
  // syncScene_ check that a LoadScene from the server goes through.
  pending_.push_back(LocalSceneLoad{std::string(sceneName)});
  return true;
}

// Builds the id here from the actor number and a serial, so it can be returned without a round
// trip. No ObjectCreated event follows on this device; the caller makes its copy from the returned
// id.
std::optional<NetworkId> NetClient::createObject(std::string_view templateName,
                                                 const NetVec3& position, const NetQuat& rotation,
                                                 uint8_t group) {
  if (!requireRoom("a networked creation")) return std::nullopt;
  if (templateName.empty() || templateName.size() > kMaxNameBytes) {
    log::warning("net: a template name is 1 to 128 bytes");
    return std::nullopt;
  }
  // Serials start at 1 in each room and end at kIdsPerActor - 1. Removing an object does not give
  // its serial back.
  if (lastSerial_ + 1 >= kIdsPerActor) {
    log::error("net: this player has used up its network ids in this room");
    return std::nullopt;
  }
  const NetObject object{makeNetworkId(localActor_, lastSerial_ + 1), localActor_,
                         std::string(templateName), position, rotation, group};
  if (!queue(CreateObject{object.id, object.templateName, position, rotation, group}))
    return std::nullopt;
  // Advanced only after the message is queued, so a creation that queue() refuses uses up no id.
  ++lastSerial_;
  objects_.emplace(object.id, object);
  return object.id;
}

bool NetClient::destroyObject(NetworkId id) {
  if (!requireRoom("a networked removal")) return false;
  if (!objects_.contains(id)) {
    log::warning("net: removal of unknown object " + std::to_string(id) + " ignored");
    return false;
  }
  const ActorNumber owner = ownerOfId(id);
  const bool ownerHere = std::any_of(players_.begin(), players_.end(), [&](const PlayerInfo& p) { return p.actor == owner; });
  // With actor 3 as owner, master client 1 is refused while 3 is still in players_ and let through
  // once 3 is gone.
  if (!isMine(id) && (!isMasterClient() || ownerHere)) {
    log::warning("net: only its owner removes object " + std::to_string(id) +
                 " (the master client also what a player who left still has)");
    return false;
  }
  if (!queue(DestroyObject{id})) return false;
  objects_.erase(id);
  // Messages sent before others heard of the removal can still name this id. unknownObject() looks
  // here to tell them from real inconsistencies.
  removedHere_.insert(id);
  return true;
}

const NetObject* NetClient::findObject(NetworkId id) const {
  auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : &it->second;
}

// False for an unknown id, so ownership ends the moment objects_ loses the object.
// NetWorld::withdraw() relies on that to avoid sending a removal twice.
bool NetClient::isMine(NetworkId id) const {
  const NetObject* object = findObject(id);
  return object && object->owner == localActor_;
}

bool NetClient::call(NetworkId id, RpcTarget target, std::string_view method,
                     std::vector<NetValue> args) {
  if (!requireRoom("a remote call")) return false;
  // Scene object ids pass without a lookup, because objects_ is filled by networked creation.
  if (!isSceneObjectId(id) && !objects_.contains(id)) {
    log::warning("net: call of \"" + std::string(method) + "\" on unknown object " + std::to_string(id));
    return false;
  }
  if (method.empty() || method.size() > kMaxNameBytes || args.size() > kMaxValues) {
    log::warning("net: a call has a name of 1 to 128 bytes and at most 32 arguments");
    return false;
  }
  RemoteCall rpc{id, target, std::string(method), std::move(args)};
  // All runs here and also goes to the server. MasterClient runs only here if this device is the
  // master client, and otherwise only goes to the server. Other targets are just sent.
  const bool toSelf = target == RpcTarget::All || (target == RpcTarget::MasterClient && isMasterClient());
  const bool toServer = !(target == RpcTarget::MasterClient && isMasterClient());
  // The server's share comes first, so a call over the size limit runs nowhere instead of on this
  // device alone.
  if (toServer && !queue(rpc)) return false;
  // The own share comes out of pollEvent() as an RpcReceived, in order with received traffic, and
  // not from inside call().
  if (toSelf) pending_.push_back(Message(RelayedCall{localActor_, std::move(rpc)}));
  return true;
}

bool NetClient::writeStream(NetworkId id, const std::vector<NetValue>& values) {
  if (!requireRoom("a stream write")) return false;
  if (!isMine(id)) {
    log::warning("net: only its owner writes the stream of object " + std::to_string(id));
    return false;
  }
  if (values.empty()) return true;
  if (values.size() > kMaxValues) {
    log::warning("net: a stream message holds at most 32 values");
    return false;
  }
  // streamMessage_ has to hold a StreamState at all times, or std::get throws. Keeping it between
  // writes lets assign() reuse the storage.
  auto& stream = std::get<StreamState>(streamMessage_);
  stream.id = id;
  stream.values.assign(values.begin(), values.end());
  return queue(streamMessage_);
}

// ---- Rates and delivery -----------------------------------------------------------------------

void NetClient::setSendRate(double perSecond) { sendInterval_ = perSecond > 0 ? 1.0 / perSecond : 0; }

// A rate of 10 gives an interval of 0.1 seconds. Zero or less gives 0, which makes a write due at
// every check in a room.
void NetClient::setStreamRate(double perSecond) {
  streamInterval_ = perSecond > 0 ? 1.0 / perSecond : 0;
}

bool NetClient::streamWriteDue(double now) {
  if (!inRoom() || now < nextStreamWrite_) return false;
  nextStreamWrite_ = now + streamInterval_;
  return true;
}

void NetClient::update(double now) {
  while (transport_) {
    std::optional<TransportEvent> event = transport_->poll();
    if (!event) break;
    switch (event->kind) {
      case TransportEvent::Kind::Connected: {
        Bytes hello;
        // Hello goes straight to the transport, past outgoing_ and the send interval. The state
        // stays Connecting until a Welcome is applied.
        if (encodeMessage(Hello{kProtocolVersion, gameVersion_, nickname_}, hello)) transport_->send(hello);
        break;
      }
      case TransportEvent::Kind::Received: {
        std::vector<Message> messages;
        const DecodeError error = decodePacket(event->packet, DecodeLimits{}, messages);
        if (error != DecodeError::None) {
          ++stats_.malformedPackets;
          log::warning("net: dropped a malformed packet from the server (" + std::string(describe(error)) + ")");
        }
        for (Message& m : messages) pending_.push_back(std::move(m));
        break;
      }
      case TransportEvent::Kind::Disconnected:
        // The close lines up behind the messages received before it, so those are applied first.
        // Dropping the transport also ends the loop.
        pending_.push_back(TransportClosed{event->cause});
        transport_.reset();
        break;
    }
  }
  // At 20 sends per second, a flush at 2.00 is followed by one at the first update from 2.05 on.
  // An interval of 0 sends at every update.
  if (now - lastSend_ >= sendInterval_) {
    flush();
    lastSend_ = now;
  }
}

void NetClient::flush() {
  if (!transport_) return;
  for (const Bytes& packet : outgoing_.take()) transport_->send(packet);
}

std::optional<NetEvent> NetClient::pollEvent() {
  // Applies one message at a time and stops at the first that yields an event, so the state does
  // not run ahead of messages still waiting.
  while (ready_.empty() && !pending_.empty()) {
    Incoming item = std::move(pending_.front());
    pending_.pop_front();
    apply(item);
  }
  if (ready_.empty()) return std::nullopt;
  NetEvent event = std::move(ready_.front());
  ready_.pop_front();
  // A handler may unsubscribe (itself or others) while being called, or poll in turn.
  std::vector<SubscriptionId> ids = std::move(calling_);
  // A nested poll finds calling_ empty and builds its own list. The buffer is handed back at the
  // end for reuse.
  ids.clear();
  for (const auto& [id, handler] : subscribers_) ids.push_back(id);
  for (SubscriptionId id : ids) {
    // Each id is looked up again because an earlier handler may have removed it. A handler added
    // during these calls waits for the next event.
    auto it = subscribers_.find(id);
    if (it != subscribers_.end()) it->second(event);
  }
  calling_ = std::move(ids);
  return event;
}

NetClient::SubscriptionId NetClient::subscribe(EventHandler handler) {
  subscribers_.emplace(nextSubscription_, std::move(handler));
  return nextSubscription_++;
}

void NetClient::unsubscribe(SubscriptionId id) { subscribers_.erase(id); }

// ---- Internals --------------------------------------------------------------------------------

bool NetClient::requireRoom(std::string_view request) const {
  if (inRoom()) return true;
  log::warning("net: " + std::string(request) + " needs a room");
  return false;
}

// True means encoded and waiting for flush(), not yet sent. Callers change their own state only
// after a true.
bool NetClient::queue(const Message& message) {
  if (!transport_) return false;
  scratch_.clear();
  // Refused here, loudly: a reliable message over the transport's packet size would never be
  // taken by the server and would stall the connection until it dropped.
  const size_t limit = maxMessageBytes_ > 0 ? std::min<size_t>(maxMessageBytes_, kMaxPacketBytes) : kMaxPacketBytes;
  // Until a Welcome is applied, maxMessageBytes_ is 0 and kMaxPacketBytes alone is the limit;
  // after that the smaller of the two counts.
  if (!encodeMessage(message, scratch_) || scratch_.size() > limit) {
    log::error("net: a message of " + std::to_string(scratch_.size()) + " bytes or more is over the limit of " +
               std::to_string(limit) + " bytes; it is not sent");
    return false;
  }
  outgoing_.appendEncoded(scratch_);
  return true;
}

void NetClient::apply(Incoming& item) {
  std::visit(Overloaded{
                 [&](Message& m) { apply(m); },
                 [&](const TransportClosed& c) { closed(c.cause); },
                 [&](const LocalSceneLoad& s) {
                   if (inRoom()) ready_.push_back(events::SceneLoadRequested{s.sceneName});
                 },
             },
             item);
}

// Applies one message to the state and queues the events it causes. The reference is not const so
// that stream values can be moved out instead of copied.
void NetClient::apply(Message& message) {
  if (needsRoom(message) && !inRoom()) return;  // the rest of a room this device has left
  std::visit(
      Overloaded{
          [&](const Welcome& m) {
            // A Welcome that arrives after disconnect() must not bring the state back to
            // Connected.
            if (state_ != State::Connecting) return;
            state_ = State::Connected;
            maxMessageBytes_ = m.maxMessageBytes;
            ready_.push_back(events::ConnectedToMaster{});
          },
          [&](const Refused& m) { refusal_ = m; },
          [&](const RandomJoinFailed&) {
            matchmaking_ = false;
            ready_.push_back(events::RandomJoinFailed{});
          },
          [&](const CreateRoomFailed& m) {
            matchmaking_ = false;
            ready_.push_back(events::CreateRoomFailed{m.reason});
          },
          [&](const JoinedRoom& m) {
            // Cleared even if the join is then ignored, for instance because disconnect() came
            // first.
            matchmaking_ = false;
            if (state_ != State::Connected) return;
            state_ = State::InRoom;
            roomName_ = m.roomName;
            localActor_ = m.localActor;
            masterActor_ = m.masterActor;
            players_ = m.players;
            // Serials, removal marks and stream timing start over with each room. A due time of 0
            // lets the first stream write go at once.
            lastSerial_ = 0;
            removedHere_.clear();
            nextStreamWrite_ = 0;
            ready_.push_back(events::JoinedRoom{roomName_, players_.size()});
          },
          [&](const PlayerEntered& m) {
            players_.push_back(m.player);
            ready_.push_back(events::PlayerEntered{m.player});
          },
          [&](const PlayerLeft& m) {
            auto it = std::find_if(players_.begin(), players_.end(),
                                   [&](const PlayerInfo& p) { return p.actor == m.actor; });
            if (it == players_.end()) return;
            // Copied before the erase, as the PlayerLeft event below still needs it.
            const PlayerInfo player = *it;
            players_.erase(it);
            // A player's objects go with the player, and their removals are reported before the
            // departure.
            for (auto o = objects_.begin(); o != objects_.end();) {
              if (o->second.owner != m.actor) {
                ++o;
                continue;
              }
              ready_.push_back(events::ObjectDestroyed{o->first});
              o = objects_.erase(o);
            }
            ready_.push_back(events::PlayerLeft{player});
          },
          [&](const MasterClientChanged& m) {
            masterActor_ = m.actor;
            ready_.push_back(events::MasterClientChanged{m.actor});
          },
          [&](const NicknameChanged& m) {
            for (PlayerInfo& p : players_)
              if (p.actor == m.player.actor) p.nickname = m.player.nickname;
          },
          [&](const LeftRoom&) {
            if (state_ != State::Leaving) return;
            state_ = State::Connected;
            ready_.push_back(events::LeftRoom{});
          },
          [&](const LoadScene& m) {
            if (syncScene_) ready_.push_back(events::SceneLoadRequested{m.sceneName});
          },
          [&](const CreateObject& m) {
            // The object already here stays as it is; the repeat is counted and logged without an
            // event.
            if (objects_.contains(m.id)) {
              ++stats_.inconsistentObjectMessages;
              return log::warning("net: the server created object " + std::to_string(m.id) + " twice");
            }
            // The owner is worked out from the id.
            const NetObject object{m.id, ownerOfId(m.id), m.templateName, m.position, m.rotation, m.group};
            objects_.emplace(m.id, object);
            ready_.push_back(events::ObjectCreated{object});
          },
          [&](const DestroyObject& m) {
            if (objects_.erase(m.id) == 0) return unknownObject(m.id);
            ready_.push_back(events::ObjectDestroyed{m.id});
          },
          [&](const RelayedCall& m) {
            const RemoteCall& call = m.call;
            if (!isSceneObjectId(call.id) && !objects_.contains(call.id)) return unknownObject(call.id);
            ready_.push_back(events::RpcReceived{call.id, call.method, call.args, m.sender});
          },
          [&](StreamState& m) {
            if (!objects_.contains(m.id)) return unknownObject(m.id);
            ready_.push_back(events::StreamReceived{m.id, std::move(m.values)});
          },
          [&](const auto&) { ++stats_.malformedPackets; },  // a client-to-server kind
      },
      message);
}

// Events come out in a fixed order: object removals, LeftRoom, then Disconnected.
void NetClient::closed(DisconnectCause cause) {
  // A close this client asked for counts as ClientRequest whatever the transport reports, though a
  // refusal from the server still overrides it below.
  if (state_ == State::Disconnecting) cause = DisconnectCause::ClientRequest;
  if (state_ == State::InRoom || state_ == State::Leaving) {
    abandonRoom();
    ready_.push_back(events::LeftRoom{});
  }
  std::string reason;
  if (refusal_) {
    cause = refusal_->cause;
    reason = refusal_->reason;
    log::warning("net: the server refused the connection: " + reason);
  }
  state_ = State::Disconnected;
  matchmaking_ = false;
  maxMessageBytes_ = 0;
  // Taken and thrown away, or unsent messages would go out on the next connection.
  outgoing_.take();
  if (cause != DisconnectCause::ClientRequest) lastLoss_ = events::Disconnected{cause, reason};
  ready_.push_back(events::Disconnected{cause, reason});
}

void NetClient::abandonRoom() {
  // The room's traffic not yet handed out goes with it, except what keeps creations and removals
  // paired for the caller; then every object of the room goes.
  std::erase_if(pending_, [](const Incoming& item) {
    const Message* m = std::get_if<Message>(&item);
    return std::holds_alternative<LocalSceneLoad>(item) || (m && needsRoom(*m));
  });
  std::erase_if(ready_, [](const NetEvent& e) { return !isObjectEvent(e); });
  // Added behind any creation still waiting in ready_, so an object the caller has not heard of
  // yet is reported as created and then as removed.
  for (const auto& [id, object] : objects_) ready_.push_back(events::ObjectDestroyed{id});
  objects_.clear();
  roomName_.clear();
  localActor_ = masterActor_ = 0;
  players_.clear();
  removedHere_.clear();
}

// Counts late messages for objects removed here apart from ids that were not expected to be
// missing; only the latter are logged.
void NetClient::unknownObject(NetworkId id) {
  if (removedHere_.contains(id)) {
    ++stats_.messagesForRemovedObjects;
    return;
  }
  ++stats_.inconsistentObjectMessages;
  log::warning("net: the server named object " + std::to_string(id) + ", which this device does not have");
}

}  // namespace engine::net
