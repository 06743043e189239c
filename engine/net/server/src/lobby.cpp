/*
 * Keeps the counts that the workers share: clients in total and per address, rooms with their
 * seats, and clients waiting outside rooms. Its methods hold one mutex from check to change, so
 * two workers cannot both take the last place; updateFindable runs inside that lock. A room starts
 * with its creator's seat, and each seat taken must come back through releaseSeat, where the last
 * one removes the room.
 */
#include "engine/net/server/lobby.h"

#include <algorithm>
#include <numeric>

namespace engine::net {

Lobby::Lobby(const ServerSettings& settings, size_t workers)
    : maxClients_(settings.maxClients),
      maxClientsPerAddress_(settings.maxClientsPerAddress),
      maxRooms_(settings.maxRooms),
      waitingShare_(settings.maxClients - std::min(settings.reservedClients, settings.maxClients)),
      findableOn_(workers),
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

std::optional<uint64_t> Lobby::createRoom(size_t worker, const RoomOptions& options, double now) {
  std::lock_guard lock(mutex_);
  if (rooms_.size() >= maxRooms_) return std::nullopt;
  const uint64_t serial = nextRoomSerial_++;
  updateFindable(serial, rooms_.emplace(serial, RoomEntry{worker, options, 1}).first->second, now);
  return serial;
}

std::optional<Lobby::Seat> Lobby::takeRandomSeat(size_t worker, double now) {
  std::lock_guard lock(mutex_);
  if (findable_.empty()) return std::nullopt;
  uint64_t serial = *findable_.begin();
  const std::set<uint64_t>& own = findableOn_.at(worker);
  // A worker prefers its own first room until the first room overall has been findable for
  // kOwnWorkerFirstSeconds; from then on that one is filled, whichever worker has it.
  if (!own.empty() && now - rooms_.at(serial).findableSince < kOwnWorkerFirstSeconds) serial = *own.begin();
  RoomEntry& room = rooms_.at(serial);
  ++room.seats;
  updateFindable(serial, room, now);
  return Seat{serial, room.worker};
}

size_t Lobby::releaseSeat(uint64_t serial, double now) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(serial);
  if (it == rooms_.end()) return 0;
  RoomEntry& room = it->second;
  if (--room.seats == 0) {
    findable_.erase(serial);
    findableOn_[room.worker].erase(serial);
    rooms_.erase(it);
    return 0;
  }
  updateFindable(serial, room, now);
  return room.seats;
}

void Lobby::updateFindable(uint64_t serial, RoomEntry& room, double now) {
  if (!findable(room)) {
    findable_.erase(serial);
    findableOn_[room.worker].erase(serial);
  } else if (findable_.insert(serial).second) {
    // Reached only when the room was not findable before, so a mere change of seats does not
    // restart findableSince.
    findableOn_[room.worker].insert(serial);
    room.findableSince = now;
  }
}

size_t Lobby::settleWaiting(size_t worker, size_t waiting, size_t candidates) {
  std::lock_guard lock(mutex_);
  waiting_.at(worker) = waiting;
  const size_t total = std::accumulate(waiting_.begin(), waiting_.end(), size_t{0});
  // With 100 clients allowed, 20 reserved, 90 waiting and 4 candidates, the share is 80 and
  // min(10, 4) = 4 give way.
  const size_t giveWay = std::min(total > waitingShare_ ? total - waitingShare_ : 0, candidates);
  // Taken off at once, so that the next worker to settle does not send clients away for the same
  // excess.
  waiting_[worker] -= giveWay;
  return giveWay;
}

}  // namespace engine::net
