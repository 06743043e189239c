#pragma once
// What every worker of a room server shares: the count of clients (in all and per address), the
// rooms with their seats, random matchmaking and the clients waiting outside rooms. Its calls are
// atomic, so that two players never take the same last seat and a random match never lands in a
// room that just filled or closed. A room's own state stays with the worker that created it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/net/protocol/messages.h"
#include "engine/net/server/room_server.h"

namespace engine::net {

class Lobby {
 public:
  Lobby(const ServerSettings& settings, size_t workers);

  enum class Admission { Admitted, ServerFull, AddressFull };
  // Counts a new connection unless the server or its address holds the most it may.
  Admission admit(SourceAddress address);
  // An admitted connection is gone.
  void release(SourceAddress address);

  // A new room on `worker` with its creator's seat taken; null when the server holds its maximum.
  std::optional<uint64_t> createRoom(size_t worker, const RoomOptions& options, double now);
  struct Seat {
    uint64_t room = 0;
    size_t worker = 0;
  };
  // Takes a seat in a room that random matchmaking may pick, for a client on `worker`: the oldest
  // on that worker, whose traffic then never crosses to another thread, unless the oldest of all
  // has waited for a player for kOwnWorkerFirstSeconds; null when there is none.
  std::optional<Seat> takeRandomSeat(size_t worker, double now);
  // Gives up a seat; the seats still taken. At none the room is closed and its name never reused.
  size_t releaseSeat(uint64_t room, double now);

  static constexpr double kOwnWorkerFirstSeconds = 1;

  // Records how many clients outside rooms `worker` holds and returns how many of its
  // `candidates` (waiting past their grace) must give way so that the reserve stays free.
  size_t settleWaiting(size_t worker, size_t waiting, size_t candidates);

 private:
  struct RoomEntry {
    size_t worker;
    RoomOptions options;
    size_t seats;
    double findableSince = 0;
  };
  void updateFindable(uint64_t serial, RoomEntry& room, double now);
  bool findable(const RoomEntry& room) const {
    return room.options.visible && room.options.open && room.seats < room.options.maxPlayers;
  }

  const size_t maxClients_;
  const size_t maxClientsPerAddress_;
  const size_t maxRooms_;
  const size_t waitingShare_;  // clients outside rooms may hold this many slots
  std::mutex mutex_;
  size_t clients_ = 0;
  std::unordered_map<SourceAddress, size_t> perAddress_;
  std::map<uint64_t, RoomEntry> rooms_;
  std::set<uint64_t> findable_;  // rooms random matchmaking may pick, oldest first
  std::vector<std::set<uint64_t>> findableOn_;  // the same, by worker
  uint64_t nextRoomSerial_ = 1;
  std::vector<size_t> waiting_;  // by worker
};

}  // namespace engine::net
