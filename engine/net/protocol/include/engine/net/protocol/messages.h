#pragma once
// Every message between a client and the room server. The order of Message's alternatives and
// the numbering of the enums below are the wire format: append, never reorder.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/net/protocol/ids.h"
#include "engine/net/protocol/net_value.h"

namespace engine::net {

// Raised whenever the wire format changes; a server refuses a client of another version.
inline constexpr uint16_t kProtocolVersion = 2;
// Where a server listens and a client looks when nothing else is configured.
inline constexpr uint16_t kDefaultServerPort = 47810;

enum class RpcTarget : uint8_t { All, Others, MasterClient };

// Why a connection ended. Sent by the server as the ENet disconnect code.
enum class DisconnectCause : uint8_t {
  ClientRequest = 1,  // this device disconnected
  ServerShutdown,
  ConnectionLost,     // no answer for the peer timeout
  ConnectFailed,      // the server could not be reached
  VersionMismatch,
  ServerFull,
  ProtocolViolation,  // a handshake the server could not accept
  HandshakeTimeout,
  TooSlow,             // stayed behind with what the server had queued for it
  RateExceeded,        // kept sending over its message rate
  Idle,                // stayed outside any room too long
  TooManyConnections,  // its address holds as many connections as the server allows one address
};
inline constexpr uint8_t kLastDisconnectCause = static_cast<uint8_t>(DisconnectCause::TooManyConnections);

struct RoomOptions {
  uint8_t maxPlayers = 2;
  bool visible = true;  // found by random matchmaking
  bool open = true;     // accepts players
  friend bool operator==(const RoomOptions&, const RoomOptions&) = default;
};

struct PlayerInfo {
  ActorNumber actor = 0;
  std::string nickname;
  friend bool operator==(const PlayerInfo&, const PlayerInfo&) = default;
};

// Client to server.
struct Hello {
  uint16_t protocolVersion = kProtocolVersion;
  std::string gameVersion;
  std::string nickname;
  friend bool operator==(const Hello&, const Hello&) = default;
};
struct SetNickname {
  std::string nickname;
  friend bool operator==(const SetNickname&, const SetNickname&) = default;
};
struct JoinRandomRoom {
  friend bool operator==(const JoinRandomRoom&, const JoinRandomRoom&) = default;
};
struct CreateRoom {
  RoomOptions options;
  friend bool operator==(const CreateRoom&, const CreateRoom&) = default;
};
struct LeaveRoom {
  friend bool operator==(const LeaveRoom&, const LeaveRoom&) = default;
};

// Both ways: a client sends them, the server relays them to the room.
struct LoadScene {
  std::string sceneName;
  friend bool operator==(const LoadScene&, const LoadScene&) = default;
};
struct CreateObject {
  NetworkId id = 0;
  std::string templateName;
  NetVec3 position;
  NetQuat rotation;
  uint8_t group = 0;
  friend bool operator==(const CreateObject&, const CreateObject&) = default;
};
struct DestroyObject {
  NetworkId id = 0;
  friend bool operator==(const DestroyObject&, const DestroyObject&) = default;
};
struct RemoteCall {
  NetworkId id = 0;
  RpcTarget target = RpcTarget::All;
  std::string method;
  std::vector<NetValue> args;
  friend bool operator==(const RemoteCall&, const RemoteCall&) = default;
};
struct StreamState {
  NetworkId id = 0;
  std::vector<NetValue> values;
  friend bool operator==(const StreamState&, const StreamState&) = default;
};

// Server to client.
struct Welcome {
  uint32_t maxMessageBytes = 0;
  friend bool operator==(const Welcome&, const Welcome&) = default;
};
struct Refused {
  DisconnectCause cause = DisconnectCause::ProtocolViolation;
  std::string reason;
  friend bool operator==(const Refused&, const Refused&) = default;
};
struct RandomJoinFailed {
  friend bool operator==(const RandomJoinFailed&, const RandomJoinFailed&) = default;
};
struct CreateRoomFailed {
  std::string reason;
  friend bool operator==(const CreateRoomFailed&, const CreateRoomFailed&) = default;
};
struct JoinedRoom {
  std::string roomName;
  ActorNumber localActor = 0;
  ActorNumber masterActor = 0;
  std::vector<PlayerInfo> players;  // in join order, this device included
  friend bool operator==(const JoinedRoom&, const JoinedRoom&) = default;
};
struct PlayerEntered {
  PlayerInfo player;
  friend bool operator==(const PlayerEntered&, const PlayerEntered&) = default;
};
struct PlayerLeft {
  ActorNumber actor = 0;
  friend bool operator==(const PlayerLeft&, const PlayerLeft&) = default;
};
struct MasterClientChanged {
  ActorNumber actor = 0;
  friend bool operator==(const MasterClientChanged&, const MasterClientChanged&) = default;
};
struct NicknameChanged {
  PlayerInfo player;
  friend bool operator==(const NicknameChanged&, const NicknameChanged&) = default;
};
struct LeftRoom {
  friend bool operator==(const LeftRoom&, const LeftRoom&) = default;
};
// A remote call as the server passes it on, stamped with the actor that sent it. Clients send
// plain RemoteCalls, so a sender cannot name itself.
struct RelayedCall {
  ActorNumber sender = 0;
  RemoteCall call;
  friend bool operator==(const RelayedCall&, const RelayedCall&) = default;
};

using Message = std::variant<Hello, SetNickname, JoinRandomRoom, CreateRoom, LeaveRoom, LoadScene,
                             CreateObject, DestroyObject, RemoteCall, StreamState, Welcome, Refused,
                             RandomJoinFailed, CreateRoomFailed, JoinedRoom, PlayerEntered,
                             PlayerLeft, MasterClientChanged, NicknameChanged, LeftRoom,
                             RelayedCall>;

// The wire tag of each alternative is its index in Message plus one.
inline uint8_t messageTag(const Message& message) { return static_cast<uint8_t>(message.index() + 1); }

}  // namespace engine::net
