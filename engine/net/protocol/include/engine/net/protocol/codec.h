#pragma once
// The packet format: a packet is a run of messages, each a tag byte, a 16-bit little-endian
// payload length and the payload. A decoder takes a packet whole or not at all.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/net/protocol/limits.h"
#include "engine/net/protocol/messages.h"

namespace engine::net {

using Bytes = std::vector<uint8_t>;

// Appends one message to `out`. False, with `out` unchanged, when a field does not fit the
// format (payload over 64 KiB, a string or array over 65535 entries).
[[nodiscard]] bool encodeMessage(const Message& message, Bytes& out);

enum class DecodeError {
  None,
  Truncated,        // a length runs past the end
  UnknownTag,
  InvalidField,     // a value out of range: a bool not 0/1, a non-finite float, a bad enum ...
  FieldTooLong,     // a string or list over its bound
  TrailingBytes,    // a payload longer than its message
  MessageTooLarge,
  TooManyMessages,
};
std::string_view describe(DecodeError error);

// Decodes every message of `packet` into `out` (cleared first). On an error `out` is empty.
DecodeError decodePacket(std::span<const uint8_t> packet, const DecodeLimits& limits,
                         std::vector<Message>& out);

// A packet's messages counted from their headers alone, nothing decoded: so cheap that a server
// can charge every message against its sender's rate before doing any work on it.
struct PacketFraming {
  size_t messages = 0;
  size_t keptBytes = 0;  // the length of the first `keep` messages (all of them when fewer)
};
// Null when a header runs past the end of the packet.
std::optional<PacketFraming> readFraming(std::span<const uint8_t> packet, size_t keep);

// The protocol version of a packet that starts with a Hello, read without decoding the rest,
// so that a client of another version is told so rather than treated as malformed.
std::optional<uint16_t> peekHelloVersion(std::span<const uint8_t> packet);

// Collects messages into packets of at most maxPacketBytes, in order.
class PacketBuilder {
 public:
  explicit PacketBuilder(size_t maxPacketBytes = kMaxPacketBytes) : maxPacketBytes_(maxPacketBytes) {}

  // False when the message cannot be encoded; nothing is added then.
  [[nodiscard]] bool append(const Message& message);
  // Appends an already encoded message.
  void appendEncoded(std::span<const uint8_t> message);
  bool empty() const { return packets_.empty(); }
  std::vector<Bytes> take();

 private:
  size_t maxPacketBytes_;
  std::vector<Bytes> packets_;
  Bytes scratch_;
};

}  // namespace engine::net
