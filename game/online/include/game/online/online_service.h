#pragma once
// What the online components ask of the networking service, through the object they sit on.
#include <string_view>

#include "engine/net/net_client.h"
#include "engine/net/world/net_world.h"

namespace engine {
class Object;
}

namespace game::online {

engine::net::NetWorld* netOf(const engine::Object& object);
// Null when the world has no service.
engine::net::NetClient* clientOf(const engine::Object& object);
bool isConnected(const engine::Object& object);
bool isMasterClient(const engine::Object& object);
// This device owns the networked object.
bool owns(const engine::Object& object);
// The actor owning the networked object; 0 when it is not networked.
engine::net::ActorNumber ownerOf(const engine::Object& object);

// The one check of who sent the remote call being handled: true when it came from `expected`.
// A refused call is counted in CastleMultiplayer::refusedRemoteCalls and logged.
bool acceptCallFrom(const engine::Object& object, engine::net::ActorNumber expected, std::string_view method);
// Counts and logs a refused call.
void refuseCall(const engine::Object& object, std::string_view method, std::string_view why);

}  // namespace game::online
