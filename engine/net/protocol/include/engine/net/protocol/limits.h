#pragma once
// Bounds of the wire format that every sender and every decoder keeps.
#include <cstddef>

namespace engine::net {

inline constexpr size_t kMaxPlayersPerRoom = 2;
inline constexpr size_t kMaxNameBytes = 128;          // template, scene, method and room names
inline constexpr size_t kMaxStringValueBytes = 1024;  // a string argument or stream value
inline constexpr size_t kMaxReasonBytes = 256;
inline constexpr size_t kMaxNicknameChars = 32;
inline constexpr size_t kMaxNicknameBytes = kMaxNicknameChars * 4;  // UTF-8
inline constexpr size_t kMaxValues = 32;  // arguments of one call, values of one stream message
// A message is a tag, a 16-bit payload length and the payload.
inline constexpr size_t kMessageHeaderBytes = 3;
inline constexpr size_t kMaxPayloadBytes = 65535;
// Senders cut their batches at this size; ENet refuses larger packets at the server.
inline constexpr size_t kMaxPacketBytes = 64 * 1024;

// A peer whose reliable traffic has gone unanswered for its timeout, through several doubling
// resends, counts as lost; a packet that is merely resent again and again (a lossy, slow link)
// is given up only after this long [ms]. A short cap here drops live players on such links.
inline constexpr uint32_t kResendGiveUpMs = 30000;

struct DecodeLimits {
  size_t maxMessageBytes = kMessageHeaderBytes + kMaxPayloadBytes;  // header included
  size_t maxMessagesPerPacket = 4096;
};

}  // namespace engine::net
