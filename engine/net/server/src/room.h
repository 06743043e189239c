#pragma once
// One room of the server: its players in join order, its master client, the scene the master
// loaded and the record of live networked objects that a later joiner is sent.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/protocol/messages.h"
#include "engine/net/server/room_server.h"

namespace engine::net {

struct RoomPlayer {
  ClientId client = 0;
  ActorNumber actor = 0;
  NetworkId lastCreatedId = 0;  // ids only grow, so none is ever used twice
  size_t objects = 0;           // live objects it owns
  size_t streamBytes = 0;       // of their kept last states
};

struct ObjectRecord {
  CreateObject creation;
  std::optional<StreamState> lastState;
  size_t stateBytes = 0;
};

// What a stream state costs the server to keep, about its size on the wire.
size_t storedBytes(const StreamState& state);

class Room {
 public:
  Room(uint64_t serial, std::string name);

  uint64_t serial() const { return serial_; }
  const std::string& name() const { return name_; }
  // Null when every actor number is taken.
  std::optional<ActorNumber> freeActor() const;

  // Numbers the newcomer; the first player is the master client. Numbers are reused round the
  // range, so a room never runs out of them; one that left is the last to be used again.
  RoomPlayer& add(ClientId client);
  // Removes the player and every object it owns. When it was the master client, the next
  // player in join order becomes master; returns true then.
  bool remove(ActorNumber actor);
  RoomPlayer* player(ActorNumber actor);
  const std::vector<RoomPlayer>& players() const { return players_; }
  ActorNumber master() const { return master_; }

  const std::string& scene() const { return scene_; }
  void setScene(std::string scene) { scene_ = std::move(scene); }

  ObjectRecord* object(NetworkId id);
  // The creator must be a player of the room.
  void addObject(const CreateObject& creation);
  void removeObject(NetworkId id);
  // Keeps `state` as the object's last one.
  void setState(ObjectRecord& object, const StreamState& state, size_t bytes);
  size_t streamBytes() const { return streamBytes_; }
  // In creation order.
  const std::map<uint64_t, ObjectRecord>& objects() const { return objects_; }

 private:
  uint64_t serial_;
  std::string name_;
  std::vector<RoomPlayer> players_;
  ActorNumber master_ = 0;
  ActorNumber nextActor_ = kFirstPlayerActor;
  std::string scene_;
  size_t streamBytes_ = 0;
  std::map<uint64_t, ObjectRecord> objects_;  // by creation serial
  std::unordered_map<NetworkId, uint64_t> objectSerials_;
  uint64_t nextObjectSerial_ = 1;
};

}  // namespace engine::net
