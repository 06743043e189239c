/*
 * Holds the codec to its byte format from both sides: messages are encoded and decoded back for
 * comparison, and buffers that are cut or built by hand must give an exact error. Encoding appends
 * to the caller's buffer, so a packet is simply several frames back to back, each a tag, a 16-bit
 * length and a payload. Samples of every message kind feed the round trip and the cutting test,
 * while the byte helpers write what the encoder would not. The remaining tests cover decoding
 * limits, splitting into bounded packets, reading a hello's version alone, and nickname rules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/net/protocol/codec.h"
#include "engine/net/protocol/nickname.h"

namespace engine::net {
namespace {

// Uses EXPECT rather than ASSERT because gtest's fatal assertions can only return from a void
// function, and this one returns the bytes.
Bytes encodeAll(const std::vector<Message>& messages) {
  Bytes out;
  for (const Message& m : messages) EXPECT_TRUE(encodeMessage(m, out));
  return out;
}

// Holds one sample for each alternative of Message. The shared value list carries every value
// type, plus an empty array next to a filled one so that a zero element count is exercised too.
std::vector<Message> everyKind() {
  const std::vector<NetValue> allTypes = {
      true, int32_t{-7}, 2.5f, std::string("kill"), NetVec3{1, 2, 3}, NetQuat{0, 0.5f, 0, 0.5f},
      IntArray{3000001, 3000002}, IntArray{}};
  return {
      Hello{kProtocolVersion, "1", "Ada"},
      SetNickname{"Zoë"},
      JoinRandomRoom{},
      CreateRoom{RoomOptions{2, false, true}},
      LeaveRoom{},
      LoadScene{"Lobby"},
      CreateObject{1000001, "Castle", NetVec3{-4, 0, 9.5f}, NetQuat{0, 1, 0, 0}, 0},
      DestroyObject{2000007},
      RemoteCall{1000001, RpcTarget::MasterClient, "ClientSpawn", allTypes},
      StreamState{1000003, allTypes},
      Welcome{8192},
      Refused{DisconnectCause::VersionMismatch, "game version 2 is not served here"},
      RandomJoinFailed{},
      CreateRoomFailed{"the server holds its maximum of rooms"},
      JoinedRoom{"room-1", 2, 1, {PlayerInfo{1, "A"}, PlayerInfo{2, "B"}}},
      PlayerEntered{PlayerInfo{2, "B"}},
      PlayerLeft{2},
      MasterClientChanged{2},
      NicknameChanged{PlayerInfo{1, "Alice"}},
      LeftRoom{},
      RelayedCall{3, RemoteCall{1000001, RpcTarget::All, "DestroyCastlePart", {int32_t{4}}}},
  };
}

TEST(NetProtocolCodec, EveryMessageKindRoundTripsInOnePacket) {
  const std::vector<Message> messages = everyKind();
  // Fails when a kind is added to Message without a sample here. Only the counts are compared, so
  // a duplicated sample could hide a missing one.
  ASSERT_EQ(messages.size(), std::variant_size_v<Message>);
  std::vector<Message> decoded;
  ASSERT_EQ(decodePacket(encodeAll(messages), DecodeLimits{}, decoded), DecodeError::None);
  EXPECT_EQ(decoded, messages);
}

// A prefix that ends between two messages is itself a complete packet, so only cuts inside a frame
// count as truncated.
TEST(NetProtocolCodec, EveryCutInsideAMessageIsTruncatedAndYieldsNothing) {
  const std::vector<Message> messages = everyKind();
  Bytes packet;
  std::vector<size_t> boundaries{0};
  for (const Message& m : messages) {
    ASSERT_TRUE(encodeMessage(m, packet));
    boundaries.push_back(packet.size());
  }
  // Reused across cuts on purpose: a cut at a boundary leaves messages in it, so finding it empty
  // at the next cut shows that a failed decode clears earlier results.
  std::vector<Message> decoded;
  for (size_t cut = 1; cut < packet.size(); ++cut) {
    const bool atBoundary = std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
    const DecodeError error = decodePacket(std::span(packet).first(cut), DecodeLimits{}, decoded);
    if (atBoundary) {
      EXPECT_EQ(error, DecodeError::None) << "cut " << cut;
    } else {
      EXPECT_EQ(error, DecodeError::Truncated) << "cut " << cut;
      EXPECT_TRUE(decoded.empty());
    }
  }
}

// Builds one message by hand: tag, 16-bit length, payload.
Bytes raw(uint8_t tag, const Bytes& payload) {
  // The length goes low byte first. The 129-byte method name case, for example, has a payload of 4
  // + 1 + 2 + 129 + 2 = 138 bytes and gets the length bytes 138, 0.
  Bytes out{tag, static_cast<uint8_t>(payload.size()), static_cast<uint8_t>(payload.size() >> 8)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}
// Least significant byte first, so 5 becomes 5, 0, 0, 0. Floats go through here as their bit
// patterns.
Bytes le32(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
uint8_t tagOf(const Message& m) { return messageTag(m); }
// Tags come from the codec itself, so the hand-made packets follow if the numbering of the kinds
// changes.
const uint8_t kRpc = tagOf(RemoteCall{});
const uint8_t kStream = tagOf(StreamState{});
const uint8_t kDestroy = tagOf(DestroyObject{});

struct MalformedCase {
  const char* name;
  Bytes packet;
  DecodeError expected;
};

TEST(NetProtocolCodec, MalformedPacketsAreRefusedWithTheirReason) {
  const uint32_t nan = std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN());
  const uint32_t inf = std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity());
  const Bytes valid = raw(kDestroy, le32(5));
  // Stream payloads here read as object id, 16-bit value count, then a type byte before each
  // value: "bool of 2" is id 5, count 1, type 0, value 2. The "33 values" packet carries no values
  // at all yet must report FieldTooLong, so the count has to be checked before any value is read.
  const std::vector<MalformedCase> cases = {
      {"tag zero", raw(0, {}), DecodeError::UnknownTag},
      {"tag past the last kind", raw(200, {}), DecodeError::UnknownTag},
      {"length past the end", {kDestroy, 9, 0, 1, 0}, DecodeError::Truncated},
      {"payload longer than its message", raw(kDestroy, cat({le32(5), {0}})), DecodeError::TrailingBytes},
      {"network id zero", raw(kDestroy, le32(0)), DecodeError::InvalidField},
      {"negative network id", raw(kDestroy, le32(0xFFFFFFFF)), DecodeError::InvalidField},
      {"bool of 2", raw(kStream, cat({le32(5), {1, 0}, {0, 2}})), DecodeError::InvalidField},
      {"NaN float", raw(kStream, cat({le32(5), {1, 0}, {2}, le32(nan)})), DecodeError::InvalidField},
      {"infinite float", raw(kStream, cat({le32(5), {1, 0}, {2}, le32(inf)})), DecodeError::InvalidField},
      {"unknown value type", raw(kStream, cat({le32(5), {1, 0}, {7}})), DecodeError::InvalidField},
      {"33 values", raw(kStream, cat({le32(5), {33, 0}})), DecodeError::FieldTooLong},
      {"int array longer than the payload", raw(kStream, cat({le32(5), {1, 0}, {6, 0xFF, 0xFF}})),
       DecodeError::Truncated},
      {"remote-call target 3", raw(kRpc, cat({le32(5), {3}, {1, 0, 'a'}, {0, 0}})),
       DecodeError::InvalidField},
      {"method name of 129 bytes", raw(kRpc, cat({le32(5), {0}, {129, 0}, Bytes(129, 'a'), {0, 0}})),
       DecodeError::FieldTooLong},
      {"refusal cause 0", raw(tagOf(Refused{}), {0, 0, 0}), DecodeError::InvalidField},
      {"three players in a room", raw(tagOf(JoinedRoom{}), cat({{0, 0}, le32(1), le32(1), {3, 0}})),
       DecodeError::FieldTooLong},
      {"actor zero", raw(tagOf(PlayerLeft{}), le32(0)), DecodeError::InvalidField},
      {"a valid message, then garbage", cat({valid, raw(0, {})}), DecodeError::UnknownTag},
  };
  for (const MalformedCase& c : cases) {
    std::vector<Message> decoded;
    EXPECT_EQ(decodePacket(c.packet, DecodeLimits{}, decoded), c.expected) << c.name;
    // A packet is all or nothing: the last case starts with a valid message, and even that one
    // must not be handed out.
    EXPECT_TRUE(decoded.empty()) << c.name;
  }
}

TEST(NetProtocolCodec, LimitsBoundMessageSizeAndCount) {
  // The 100-character string puts the first message above the limit of 64 bytes and below that of
  // 200. With two messages in the packet, a count limit of 1 fails and 2 just passes.
  const Bytes packet = encodeAll({StreamState{5, {std::string(100, 'x')}}, DestroyObject{5}});
  std::vector<Message> decoded;
  EXPECT_EQ(decodePacket(packet, DecodeLimits{.maxMessageBytes = 64}, decoded),
            DecodeError::MessageTooLarge);
  EXPECT_EQ(decodePacket(packet, DecodeLimits{.maxMessagesPerPacket = 1}, decoded),
            DecodeError::TooManyMessages);
  EXPECT_EQ(decodePacket(packet, DecodeLimits{.maxMessageBytes = 200, .maxMessagesPerPacket = 2}, decoded),
            DecodeError::None);
}

TEST(NetProtocolCodec, AMessageThatCannotBeFramedIsNotEncoded) {
  // The byte already present shows that a refused message leaves the buffer as it was, with no
  // half-written frame. A 16-bit length ends at 65535, which both 20000 four-byte integers and
  // 70000 characters exceed.
  Bytes out{42};
  EXPECT_FALSE(encodeMessage(StreamState{5, {IntArray(20000, 1)}}, out));  // 80 kB payload
  EXPECT_FALSE(encodeMessage(LoadScene{std::string(70000, 's')}, out));
  EXPECT_EQ(out, Bytes{42});
}

TEST(NetProtocolCodec, PacketBuilderKeepsOrderAcrossPacketsOfBoundedSize) {
  PacketBuilder builder(100);
  std::vector<Message> sent;
  // Each of these frames takes 7 bytes, 3 of header and 4 of id, so at most 14 fit in 100 bytes
  // and the 40 messages need at least three packets.
  for (int i = 1; i <= 40; ++i) {
    sent.push_back(DestroyObject{i});
    ASSERT_TRUE(builder.append(sent.back()));
  }
  std::vector<Message> received;
  for (const Bytes& packet : builder.take()) {
    EXPECT_LE(packet.size(), 100u);
    std::vector<Message> part;
    ASSERT_EQ(decodePacket(packet, DecodeLimits{}, part), DecodeError::None);
    received.insert(received.end(), part.begin(), part.end());
  }
  EXPECT_EQ(received, sent);
  // Taking the packets also empties the builder, so nothing is sent twice.
  EXPECT_TRUE(builder.empty());
}

TEST(NetProtocolCodec, HelloVersionIsReadEvenWhenTheRestIsForeign) {
  Bytes future = raw(tagOf(Hello{}), {0x09, 0x00, 0xEE});  // version 9, then unknown layout
  // The version must be readable without decoding the rest, so that a peer with a different hello
  // layout can still be told its version is wrong. Another message kind, or a buffer too short for
  // a header, gives no version.
  EXPECT_EQ(peekHelloVersion(future), 9);
  EXPECT_EQ(peekHelloVersion(encodeAll({Hello{kProtocolVersion, "1", ""}})), kProtocolVersion);
  EXPECT_EQ(peekHelloVersion(encodeAll({JoinRandomRoom{}})), std::nullopt);
  EXPECT_EQ(peekHelloVersion(Bytes{1, 2}), std::nullopt);
}

// The limit counts characters, not bytes: 32 two-byte letters pass although they take 64 bytes.
// The case with a NUL gives its length explicitly because a plain literal would end at the zero
// byte.
TEST(NetNickname, AtMost32PrintableCharacters) {
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"", true},
      {"Ada", true},
      {std::string(32, 'x'), true},
      {std::string(33, 'x'), false},
      {"Zoë the Ünicorn", true},
      {[] { std::string s; for (int i = 0; i < 32; ++i) s += "é"; return s; }(), true},  // 64 bytes
      {"tab\there", false},
      {"new\nline", false},
      {std::string("nul\0", 4), false},
      {"del\x7f", false},
      {"\xc2\x85", false},          // C1 control (next line)
      {"\xff\xfe", false},          // not UTF-8
      {"\xc0\xaf", false},          // overlong '/'
      {"\xed\xa0\x80", false},      // surrogate
      {"caf\xc3", false},           // cut sequence
  };
  for (const auto& c : cases) EXPECT_EQ(isValidNickname(c.name), c.valid) << c.name;
}

}  // namespace
}  // namespace engine::net
