/*
 * Encodes messages as they enter, packs them into packets as they leave and counts the bytes still
 * waiting. An entry's serial is firstSerial_ plus its index, and waitingState_ finds an object's
 * waiting state by it. A superseded entry stays as an empty hole, since erasing it would shift the
 * serials of those behind it.
 */
#include "outgoing_queue.h"

namespace engine::net {

std::optional<EncodedMessage> encodeForQueue(const Message& message) {
  EncodedMessage encoded;
  if (!encodeMessage(message, encoded.bytes)) return std::nullopt;
  if (const auto* state = std::get_if<StreamState>(&message)) encoded.stateOf = state->id;
  return encoded;
}

bool OutgoingQueue::push(const Message& message) {
  std::optional<EncodedMessage> encoded = encodeForQueue(message);
  if (!encoded) return false;
  push(std::move(*encoded));
  return true;
}

void OutgoingQueue::push(EncodedMessage message) {
  const NetworkId stateOf = message.stateOf;
  if (stateOf != 0) {
    auto waiting = waitingState_.find(stateOf);
    if (waiting != waitingState_.end()) {
      // The newer state goes at the end, behind everything sent before it.
      Entry& old = entries_[waiting->second - firstSerial_];
      bytes_ -= old.encoded.size();
      old.encoded = Bytes{};
      old.stateOf = 0;
      ++superseded_;
    }
    // The serial of the entry pushed below: with firstSerial_ 5 and three entries waiting, it is
    // 8.
    waitingState_[stateOf] = firstSerial_ + entries_.size();
  }
  bytes_ += message.bytes.size();
  entries_.push_back(Entry{std::move(message.bytes), stateOf});
}

std::vector<Bytes> OutgoingQueue::take(size_t budget, size_t maxPacketBytes) {
  std::vector<Bytes> packets;
  size_t taken = 0;
  // The budget is checked before each message, so the last may pass it: at budget 100, two of
  // three 60-byte messages go.
  while (!entries_.empty() && (taken < budget || packets.empty())) {
    Entry entry = std::move(entries_.front());
    entries_.pop_front();
    ++firstSerial_;
    if (entry.encoded.empty()) continue;
    // Otherwise the object's next state would look for an entry that is gone.
    if (entry.stateOf != 0) waitingState_.erase(entry.stateOf);
    taken += entry.encoded.size();
    bytes_ -= entry.encoded.size();
    // A message that opens a packet becomes it: most packets hold one message.
    if (packets.empty() || packets.back().size() + entry.encoded.size() > maxPacketBytes)
      packets.push_back(std::move(entry.encoded));
    else
      packets.back().insert(packets.back().end(), entry.encoded.begin(), entry.encoded.end());
  }
  return packets;
}

void OutgoingQueue::clear() {
  firstSerial_ += entries_.size();
  entries_.clear();
  waitingState_.clear();
  bytes_ = 0;
}

}  // namespace engine::net
