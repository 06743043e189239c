#include "engine/net/server/lobby.h"

#include <algorithm>
#include <numeric>

namespace engine::net {

Lobby::Lobby(const ServerSettings& settings, size_t workers)
    : maxClients_(settings.maxClients),
      maxClientsPerAddress_(settings.maxClientsPerAddress),
      maxRooms_(settings.maxRooms),
      waitingShare_(settings.maxClients - std::min(settings.reservedClients, settings.maxClients)),
      waiting_(workers, 0) {}

Lobby::Admission Lobby::admit(SourceAddress address) {
  std::lock_guard lock(mutex_);
  if (clients_ >= maxClients_) return Admission::ServerFull;
  size_t& fromAddress = perAddress_[address];
  if (fromAddress >= maxClientsPerAddress_) return Admission::AddressFull;
  ++fromAddress;
  ++clients_;
  return Admission::Admitted;
}

void Lobby::release(SourceAddress address) {
  std::lock_guard lock(mutex_);
  --clients_;
  auto count = perAddress_.find(address);
  if (count != perAddress_.end() && --count->second == 0) perAddress_.erase(count);
}

std::optional<uint64_t> Lobby::createRoom(size_t worker, const RoomOptions& options) {
  std::lock_guard lock(mutex_);
  if (rooms_.size() >= maxRooms_) return std::nullopt;
  const uint64_t serial = nextRoomSerial_++;
  const RoomEntry& room = rooms_.emplace(serial, RoomEntry{worker, options, 1}).first->second;
  if (findable(room)) findable_.insert(serial);
  return serial;
}

std::optional<Lobby::Seat> Lobby::takeRandomSeat() {
  std::lock_guard lock(mutex_);
  if (findable_.empty()) return std::nullopt;
  const uint64_t serial = *findable_.begin();
  RoomEntry& room = rooms_.at(serial);
  ++room.seats;
  if (!findable(room)) findable_.erase(serial);
  return Seat{serial, room.worker};
}

size_t Lobby::releaseSeat(uint64_t serial) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(serial);
  if (it == rooms_.end()) return 0;
  RoomEntry& room = it->second;
  if (--room.seats == 0) {
    findable_.erase(serial);
    rooms_.erase(it);
    return 0;
  }
  if (findable(room)) findable_.insert(serial);
  return room.seats;
}

size_t Lobby::settleWaiting(size_t worker, size_t waiting, size_t candidates) {
  std::lock_guard lock(mutex_);
  waiting_.at(worker) = waiting;
  const size_t total = std::accumulate(waiting_.begin(), waiting_.end(), size_t{0});
  const size_t giveWay = std::min(total > waitingShare_ ? total - waitingShare_ : 0, candidates);
  waiting_[worker] -= giveWay;
  return giveWay;
}

}  // namespace engine::net
