/*
 * Keeps one room's players, objects and byte counts in step. Players stand in join order, which
 * decides the next master. Objects are keyed by a growing creation serial, with objectSerials_
 * leading from network id to serial, so both maps must change together. Bytes of kept states are
 * counted per room and per owner; holding them to a limit is left to the caller.
 */
#include "room.h"

#include <algorithm>

namespace engine::net {

size_t storedBytes(const StreamState& state) {
  size_t bytes = sizeof(StreamState);
  for (const NetValue& v : state.values) {
    bytes += sizeof(NetValue);
    if (const auto* s = std::get_if<std::string>(&v)) bytes += s->size();
    if (const auto* a = std::get_if<IntArray>(&v)) bytes += a->size() * sizeof(int32_t);
  }
  return bytes;
}

Room::Room(uint64_t serial, std::string name) : serial_(serial), name_(std::move(name)) {}

std::optional<ActorNumber> Room::freeActor() const {
  constexpr ActorNumber range = kMaxActorNumber - kFirstPlayerActor + 1;
  for (ActorNumber step = 0; step < range; ++step) {
    // Were the range 1 to 4 and nextActor_ 3, the steps would try 3, 4, 1 and 2.
    const ActorNumber candidate = kFirstPlayerActor + (nextActor_ - kFirstPlayerActor + step) % range;
    if (std::none_of(players_.begin(), players_.end(), [&](const RoomPlayer& p) { return p.actor == candidate; }))
      return candidate;
  }
  return std::nullopt;
}

RoomPlayer& Room::add(ClientId client) {
  // The caller must make sure that a number is free, since an empty optional may not be
  // dereferenced.
  const ActorNumber actor = *freeActor();
  nextActor_ = actor == kMaxActorNumber ? kFirstPlayerActor : actor + 1;
  RoomPlayer& p = players_.emplace_back(RoomPlayer{client, actor});
  // This also gives a master to a room that everybody left while this client was on its way.
  if (players_.size() == 1) master_ = p.actor;
  return p;
}

bool Room::remove(ActorNumber actor) {
  std::erase_if(players_, [&](const RoomPlayer& p) { return p.actor == actor; });
  for (auto it = objects_.begin(); it != objects_.end();) {
    if (ownerOfId(it->second.creation.id) == actor) {
      // The leaver's own counts went with its RoomPlayer, so only the room's total needs
      // correcting.
      streamBytes_ -= it->second.stateBytes;
      objectSerials_.erase(it->second.creation.id);
      it = objects_.erase(it);
    } else {
      ++it;
    }
  }
  if (actor != master_) return false;
  master_ = players_.empty() ? 0 : players_.front().actor;
  // False as well when nobody is left to become master.
  return master_ != 0;
}

RoomPlayer* Room::player(ActorNumber actor) {
  auto it = std::find_if(players_.begin(), players_.end(),
                         [&](const RoomPlayer& p) { return p.actor == actor; });
  return it == players_.end() ? nullptr : &*it;
}

ObjectRecord* Room::object(NetworkId id) {
  auto it = objectSerials_.find(id);
  return it == objectSerials_.end() ? nullptr : &objects_.at(it->second);
}

void Room::addObject(const CreateObject& creation) {
  const uint64_t serial = nextObjectSerial_++;
  objects_.emplace(serial, ObjectRecord{creation, std::nullopt});
  objectSerials_.emplace(creation.id, serial);
  ++player(ownerOfId(creation.id))->objects;
}

void Room::removeObject(NetworkId id) {
  auto it = objectSerials_.find(id);
  if (it == objectSerials_.end()) return;
  const ObjectRecord& object = objects_.at(it->second);
  streamBytes_ -= object.stateBytes;
  if (RoomPlayer* owner = player(ownerOfId(id))) {
    --owner->objects;
    owner->streamBytes -= object.stateBytes;
  }
  objects_.erase(it->second);
  objectSerials_.erase(it);
}

void Room::setState(ObjectRecord& object, const StreamState& state, size_t bytes) {
  RoomPlayer* owner = player(ownerOfId(state.id));
  // The replaced state's bytes come off first: 500 kept, 120 old and 100 new make 480.
  streamBytes_ = streamBytes_ - object.stateBytes + bytes;
  if (owner) owner->streamBytes = owner->streamBytes - object.stateBytes + bytes;
  object.lastState = state;
  object.stateBytes = bytes;
}

}  // namespace engine::net
