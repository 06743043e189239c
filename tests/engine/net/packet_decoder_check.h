#pragma once
// The property that both the random-buffer test and the libFuzzer target check on any input:
// the decoder never reads out of bounds (the sanitizers and the fuzzer watch that), and what it
// accepts is canonical: encoding the decoded messages and decoding them again gives them back.
#include <span>

#include "engine/net/protocol/codec.h"

namespace engine::net {

// False when an accepted packet does not survive a second round; aborts nothing itself.
inline bool decodedPacketIsCanonical(std::span<const uint8_t> packet) {
  std::vector<Message> first;
  if (decodePacket(packet, DecodeLimits{}, first) != DecodeError::None) return first.empty();
  Bytes again;
  for (const Message& m : first)
    if (!encodeMessage(m, again)) return false;
  std::vector<Message> second;
  return decodePacket(again, DecodeLimits{}, second) == DecodeError::None && second == first;
}

}  // namespace engine::net
