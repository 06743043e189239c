#pragma once
// The client side of the room service, independent of the object model: requests, a queue of
// events delivered between frames, and callbacks on them.
//
// Incoming traffic is taken in by update() but applied to the client's view (room, players,
// objects) only when pollEvent() hands it out, so what the client reports always matches what
// its caller has been told. Local requests apply at once: a creation is known to this device the
// moment it is made.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/net/client_transport.h"
#include "engine/net/net_events.h"

namespace engine::net {

struct ClientStats {
  uint64_t malformedPackets = 0;
  // Traffic naming an object this device never had, or creating one it has: a fault of the
  // server or the peer.
  uint64_t inconsistentObjectMessages = 0;
  // Traffic that crossed this device's own removal of the object: expected, and dropped.
  uint64_t messagesForRemovedObjects = 0;
};

class NetClient {
 public:
  using EventHandler = std::function<void(const NetEvent&)>;
  using SubscriptionId = uint64_t;

  explicit NetClient(TransportFactory factory);
  ~NetClient();
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;

  // ---- Connection. ConnectedToMaster follows once the server is ready for matchmaking.
  void connect(std::string_view gameVersion);
  // In a room, the room is left here at once (objects removed, LeftRoom); Disconnected follows.
  void disconnect();
  bool isConnected() const;
  // The connection's socket, readable when update() has traffic to take in; -1 when there is
  // none. Lets one thread wait on many clients instead of polling each.
  int descriptor() const { return transport_ ? transport_->descriptor() : -1; }
  // How the last connection ended when this device did not ask for it (lost, refused, never
  // made), so that a screen entered afterwards can still say so; empty again once connect() is
  // called.
  const std::optional<events::Disconnected>& lastLoss() const { return lastLoss_; }
  // How the player is told which server this client reaches ("127.0.0.1:47810", "this machine").
  void setServerLabel(std::string label) { serverLabel_ = std::move(label); }
  const std::string& serverLabel() const { return serverLabel_; }
  // The local nickname, also sent on connection; false (name kept) for an invalid one.
  bool setNickname(std::string_view nickname);
  const std::string& nickname() const { return nickname_; }

  // ---- Matchmaking. JoinedRoom, RandomJoinFailed or CreateRoomFailed follows.
  void joinRandomRoom();
  // The server names the room; creating it also joins it.
  void createRoom(const RoomOptions& options = {});
  // Removes this room's networked objects here at once; LeftRoom follows.
  void leaveRoom();
  bool inRoom() const { return state_ == State::InRoom; }
  const std::string& roomName() const { return roomName_; }
  // In join order, this device included.
  const std::vector<PlayerInfo>& players() const { return players_; }
  ActorNumber localActor() const { return localActor_; }
  ActorNumber masterActor() const { return masterActor_; }
  bool isMasterClient() const { return inRoom() && localActor_ == masterActor_; }
  const PlayerInfo* localPlayer() const;
  // The player after this one in join order, wrapping round; null when alone.
  const PlayerInfo* nextPlayer() const;

  // ---- Scenes. With synchronisation on, this device follows the master client's scene loads.
  void setAutomaticallySyncScene(bool on) { syncScene_ = on; }
  bool automaticallySyncScene() const { return syncScene_; }
  // Master client only: SceneLoadRequested comes here too, and to every device in the room.
  bool loadSceneForAll(std::string_view sceneName);

  // ---- Networked objects.
  // Registers the object under a new id owned by this device and sends its creation.
  std::optional<NetworkId> createObject(std::string_view templateName, const NetVec3& position,
                                        const NetQuat& rotation, uint8_t group = 0);
  // The owner only (the master client also an object of a player who has left). The caller
  // removes its own copy.
  bool destroyObject(NetworkId id);
  const NetObject* findObject(NetworkId id) const;
  const std::map<NetworkId, NetObject>& objects() const { return objects_; }
  bool isMine(NetworkId id) const;

  // A remote call through a live object or a scene object. The sender's own share of All, and
  // of MasterClient on the master client, is queued here and delivered like the others.
  bool call(NetworkId id, RpcTarget target, std::string_view method, std::vector<NetValue> args = {});
  // The owner only; an empty write sends nothing.
  bool writeStream(NetworkId id, const std::vector<NetValue>& values);

  // ---- Rates [per second].
  void setSendRate(double perSecond);
  void setStreamRate(double perSecond);
  // True once per stream interval while in a room: time for the owners to write their streams.
  bool streamWriteDue(double now);

  // ---- Delivery.
  // Takes in what arrived and sends what is queued when the send interval has passed.
  void update(double now);
  // Sends what is queued now.
  void flush();
  // The next event, applied to the client's view; the subscribers see it first.
  std::optional<NetEvent> pollEvent();
  SubscriptionId subscribe(EventHandler handler);
  void unsubscribe(SubscriptionId id);

  const ClientStats& stats() const { return stats_; }

 private:
  enum class State { Disconnected, Connecting, Connected, InRoom, Leaving, Disconnecting };
  struct TransportClosed { DisconnectCause cause; };
  struct LocalSceneLoad { std::string sceneName; };
  using Incoming = std::variant<Message, TransportClosed, LocalSceneLoad>;

  bool requireRoom(std::string_view request) const;
  bool queue(const Message& message);
  // Both take what they hand on out of the message.
  void apply(Incoming& item);
  void apply(Message& message);
  void closed(DisconnectCause cause);
  // Forgets the room here at once: its undelivered traffic, its objects (ObjectDestroyed for
  // each), its players.
  void abandonRoom();
  void unknownObject(NetworkId id);

  std::optional<events::Disconnected> lastLoss_;
  TransportFactory factory_;
  std::unique_ptr<ClientTransport> transport_;
  State state_ = State::Disconnected;
  std::string gameVersion_;
  std::string serverLabel_;
  std::string nickname_;
  std::optional<Refused> refusal_;
  bool matchmaking_ = false;  // a join or create awaits its answer
  uint32_t maxMessageBytes_ = 0;

  std::string roomName_;
  ActorNumber localActor_ = 0;
  ActorNumber masterActor_ = 0;
  std::vector<PlayerInfo> players_;
  bool syncScene_ = false;
  std::map<NetworkId, NetObject> objects_;
  std::unordered_set<NetworkId> removedHere_;  // this room's objects this device removed
  int32_t lastSerial_ = 0;

  PacketBuilder outgoing_;
  Bytes scratch_;
  Message streamMessage_{StreamState{}};  // kept, so that writing a stream allocates nothing once grown
  double sendInterval_ = 1.0 / 30;
  double streamInterval_ = 1.0 / 10;
  double lastSend_ = 0;
  double nextStreamWrite_ = 0;

  std::deque<Incoming> pending_;  // taken in, not yet applied
  std::deque<NetEvent> ready_;    // applied, not yet handed out
  std::map<SubscriptionId, EventHandler> subscribers_;
  SubscriptionId nextSubscription_ = 1;
  std::vector<SubscriptionId> calling_;  // the subscribers an event goes to, kept between events
  ClientStats stats_;
};

}  // namespace engine::net
