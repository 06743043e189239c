#pragma once
// What the server has for one peer beyond what its transport holds: encoded messages in order,
// where a newer stream state of an object replaces the one still waiting, so a peer that falls
// behind gets the latest states and loses nothing else.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/net/protocol/codec.h"

namespace engine::net {

// A message as a queue keeps it: encoded, with the object whose state it is (0 for any other).
struct EncodedMessage {
  Bytes bytes;
  NetworkId stateOf = 0;
};
// Null when the message does not fit the wire format.
std::optional<EncodedMessage> encodeForQueue(const Message& message);

class OutgoingQueue {
 public:
  // False when the message does not fit the wire format; nothing is queued then.
  [[nodiscard]] bool push(const Message& message);
  void push(EncodedMessage message);
  // Packs waiting messages, in order, into packets of at most maxPacketBytes, until about
  // `budget` bytes are taken (at least one message when any waits).
  std::vector<Bytes> take(size_t budget, size_t maxPacketBytes = kMaxPacketBytes);
  size_t bytes() const { return bytes_; }
  bool empty() const { return bytes_ == 0; }
  // States dropped because a newer one of the same object came, since the last call.
  uint64_t takeSupersededCount() { return std::exchange(superseded_, 0); }
  void clear();

 private:
  struct Entry {
    Bytes encoded;  // empty once superseded
    NetworkId stateOf = 0;
  };
  std::deque<Entry> entries_;
  uint64_t firstSerial_ = 0;  // of entries_.front()
  std::unordered_map<NetworkId, uint64_t> waitingState_;  // object -> serial of its waiting state
  size_t bytes_ = 0;
  uint64_t superseded_ = 0;
};

}  // namespace engine::net
