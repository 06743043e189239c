#pragma once
// Players and networked objects are numbered per room. A network id carries its owner:
// id = actor * kIdsPerActor + serial, so a creator names its object at once, without a round
// trip, and the server checks the id against the sender. Actor 0 is the scene: ids below
// kIdsPerActor name objects placed in a scene, the same on every device.
#include <cstdint>

namespace engine::net {

using ActorNumber = int32_t;
using NetworkId = int32_t;

inline constexpr int32_t kIdsPerActor = 1'000'000;
inline constexpr ActorNumber kSceneActor = 0;
inline constexpr ActorNumber kFirstPlayerActor = 1;
// The largest actor whose ids still fit an int32; a room numbers its players round this range,
// reusing the numbers of players who left.
inline constexpr ActorNumber kMaxActorNumber = INT32_MAX / kIdsPerActor - 1;

constexpr ActorNumber ownerOfId(NetworkId id) { return id / kIdsPerActor; }
constexpr bool isSceneObjectId(NetworkId id) { return id > 0 && id < kIdsPerActor; }
constexpr NetworkId makeNetworkId(ActorNumber actor, int32_t serial) {
  return actor * kIdsPerActor + serial;
}

}  // namespace engine::net
