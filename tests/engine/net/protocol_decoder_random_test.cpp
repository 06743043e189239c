// Feeds the decoder random and mutated buffers so that the ordinary suite exercises the same
// property as the fuzz target.
#include <gtest/gtest.h>

#include <random>

#include "packet_decoder_check.h"

namespace engine::net {
namespace {

Bytes seedPacket() {
  Bytes out;
  const std::vector<Message> messages = {
      Hello{kProtocolVersion, "1", "Ada"},
      CreateObject{1000001, "Castle", NetVec3{1, 2, 3}, NetQuat{}, 0},
      RemoteCall{1000001, RpcTarget::Others, "MoveSelectedRPC",
                 {NetVec3{4, 0, 4}, IntArray{1000002, 1000003}, std::string("x"), true}},
      StreamState{1000002, {1.5f, NetVec3{}, NetQuat{}, false, int32_t{3}}},
      JoinedRoom{"room-9", 2, 1, {PlayerInfo{1, "A"}, PlayerInfo{2, "B"}}},
      RelayedCall{2, RemoteCall{42, RpcTarget::All, "StartGame", {}}},
  };
  for (const Message& m : messages) EXPECT_TRUE(encodeMessage(m, out));
  return out;
}

TEST(NetProtocolDecoderRandom, RandomBuffersAreRefusedOrCanonical) {
  std::mt19937 rng(1234);
  for (int i = 0; i < 3000; ++i) {
    Bytes buffer(rng() % 96);
    for (uint8_t& b : buffer) b = static_cast<uint8_t>(rng());
    // Most random tags are unknown; give a third of the buffers a valid one.
    if (!buffer.empty() && i % 3 == 0) buffer[0] = static_cast<uint8_t>(1 + rng() % std::variant_size_v<Message>);
    ASSERT_TRUE(decodedPacketIsCanonical(buffer)) << "buffer " << i;
  }
}

TEST(NetProtocolDecoderRandom, MutatedValidPacketsAreRefusedOrCanonical) {
  const Bytes seed = seedPacket();
  ASSERT_TRUE(decodedPacketIsCanonical(seed));
  std::mt19937 rng(99);
  int accepted = 0;
  for (int i = 0; i < 4000; ++i) {
    Bytes buffer = seed;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % buffer.size();
      switch (rng() % 4) {
        case 0: buffer[at] = static_cast<uint8_t>(rng()); break;
        case 1: buffer[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        case 2: buffer.erase(buffer.begin() + static_cast<std::ptrdiff_t>(at)); break;
        case 3: buffer.insert(buffer.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(rng())); break;
      }
      if (buffer.empty()) buffer.push_back(0);
    }
    std::vector<Message> decoded;
    if (decodePacket(buffer, DecodeLimits{}, decoded) == DecodeError::None) ++accepted;
    ASSERT_TRUE(decodedPacketIsCanonical(buffer)) << "mutation " << i;
  }
  // Flipped bits inside floats and strings stay valid: the search reached the decoders' depths.
  EXPECT_GT(accepted, 100);
}

}  // namespace
}  // namespace engine::net
