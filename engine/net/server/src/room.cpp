#include "room.h"

#include <algorithm>

namespace engine::net {

Room::Room(uint64_t serial, std::string name, RoomOptions options)
    : serial_(serial), name_(std::move(name)), options_(options) {}

bool Room::acceptsPlayers() const {
  return options_.open && players_.size() < options_.maxPlayers && nextActor_ <= kMaxActorNumber;
}

RoomPlayer& Room::add(ClientId client) {
  RoomPlayer& p = players_.emplace_back(RoomPlayer{client, nextActor_++, 0});
  if (players_.size() == 1) master_ = p.actor;
  return p;
}

bool Room::remove(ActorNumber actor) {
  std::erase_if(players_, [&](const RoomPlayer& p) { return p.actor == actor; });
  for (auto it = objects_.begin(); it != objects_.end();) {
    if (ownerOfId(it->second.creation.id) == actor) {
      objectSerials_.erase(it->second.creation.id);
      it = objects_.erase(it);
    } else {
      ++it;
    }
  }
  if (actor != master_) return false;
  master_ = players_.empty() ? 0 : players_.front().actor;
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
}

void Room::removeObject(NetworkId id) {
  auto it = objectSerials_.find(id);
  if (it == objectSerials_.end()) return;
  objects_.erase(it->second);
  objectSerials_.erase(it);
}

}  // namespace engine::net
