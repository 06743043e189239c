/*
 * Gives the online components one way to reach the network world and client and to ask who owns an
 * object or who sent a call. The questions build on netOf and clientOf and answer false or 0 when
 * there is no network, so callers need no null tests of their own. acceptCallFrom is the gate for
 * remote operations and passes refusals to refuseCall.
 */
#include "game/online/online_service.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/online/castle_multiplayer.h"

namespace game::online {

engine::net::NetWorld* netOf(const engine::Object& object) { return engine::net::NetWorld::of(object.world()); }

engine::net::NetClient* clientOf(const engine::Object& object) {
  engine::net::NetWorld* net = netOf(object);
  return net ? &net->client() : nullptr;
}

bool isConnected(const engine::Object& object) {
  const engine::net::NetClient* client = clientOf(object);
  return client && client->isConnected();
}

bool isMasterClient(const engine::Object& object) {
  const engine::net::NetClient* client = clientOf(object);
  return client && client->isMasterClient();
}

bool owns(const engine::Object& object) {
  const auto* identity = object.get<engine::net::NetworkIdentity>();
  return identity && identity->isMine();
}

// An object without a network identity has owner 0.
engine::net::ActorNumber ownerOf(const engine::Object& object) {
  const auto* identity = object.get<engine::net::NetworkIdentity>();
  return identity ? identity->owner() : 0;
}

bool acceptCallFrom(const engine::Object& object, engine::net::ActorNumber expected, std::string_view method) {
  const engine::net::NetWorld* net = netOf(object);
  // Outside a remote call the operation was asked for on this device itself.
  const std::optional<engine::net::ActorNumber> sender = net ? net->currentCallSender() : std::nullopt;
  // With actor 1 expected, a remote call from actor 2 is refused, one from actor 1 passes, and a
  // call made on this device passes whatever is expected.
  if (!sender || *sender == expected) return true;
  refuseCall(object, method, "sent by actor " + std::to_string(*sender) + ", expected " + std::to_string(expected));
  return false;
}

void refuseCall(const engine::Object& object, std::string_view method, std::string_view why) {
  // The counter is shared by all castles, so it gives the total of refusals and not those of one
  // object.
  ++CastleMultiplayer::refusedRemoteCalls;
  engine::log::warning("online: \"" + std::string(method) + "\" on \"" + object.name() + "\" refused: " +
                       std::string(why));
}

}  // namespace game::online
