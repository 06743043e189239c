#pragma once
// What a NetClient delivers between frames: the service's notifications and the room's traffic.
#include <string>
#include <variant>
#include <vector>

#include "engine/net/protocol/messages.h"

namespace engine::net {

// A networked object as the service knows it.
struct NetObject {
  NetworkId id = 0;
  ActorNumber owner = 0;
  std::string templateName;
  NetVec3 position;
  NetQuat rotation;
  uint8_t group = 0;
  friend bool operator==(const NetObject&, const NetObject&) = default;
};

namespace events {

struct ConnectedToMaster {};  // ready for matchmaking
struct Disconnected {
  DisconnectCause cause = DisconnectCause::ConnectionLost;
  std::string reason;  // the server's words when it refused the connection
};
struct RandomJoinFailed {};
struct CreateRoomFailed { std::string reason; };
struct JoinedRoom {
  std::string roomName;
  size_t playerCount = 0;  // this device included
};
struct PlayerEntered { PlayerInfo player; };
struct PlayerLeft { PlayerInfo player; };
struct MasterClientChanged { ActorNumber actor = 0; };
struct LeftRoom {};
struct SceneLoadRequested { std::string sceneName; };
struct ObjectCreated { NetObject object; };
struct ObjectDestroyed { NetworkId id = 0; };
struct RpcReceived {
  NetworkId id = 0;
  std::string method;
  std::vector<NetValue> args;
  ActorNumber sender = 0;  // as the server stamped it; this device's own actor for its own calls
};
struct StreamReceived {
  NetworkId id = 0;
  std::vector<NetValue> values;
};

}  // namespace events

using NetEvent =
    std::variant<events::ConnectedToMaster, events::Disconnected, events::RandomJoinFailed,
                 events::CreateRoomFailed, events::JoinedRoom, events::PlayerEntered,
                 events::PlayerLeft, events::MasterClientChanged, events::LeftRoom,
                 events::SceneLoadRequested, events::ObjectCreated, events::ObjectDestroyed,
                 events::RpcReceived, events::StreamReceived>;

}  // namespace engine::net
