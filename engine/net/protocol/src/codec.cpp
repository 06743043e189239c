/*
 * Translates between Message variants and packet bytes. On the way out, encodeMessage writes a
 * header, lets the put overload for the held type write the fields, then fills in the length. On
 * the way in, decodePacket cuts the packet at its headers and hands each payload to the get
 * overload that a table picks by tag. A put and its get must handle the same fields in the same
 * order, since nothing on the wire names them. The put side checks only that counts fit 16 bits;
 * tighter bounds and value ranges are checked on the get side.
 */
#include "engine/net/protocol/codec.h"

#include <array>
#include <cmath>
#include <utility>

#include "byte_io.h"

namespace engine::net {
namespace {

// ---- Encoding -------------------------------------------------------------------------------

bool put(ByteWriter& w, const NetVec3& v) {
  // The comma operator runs the writes left to right, which fixes the wire order as x, y, z.
  w.f32(v.x), w.f32(v.y), w.f32(v.z);
  return true;
}
bool put(ByteWriter& w, const NetQuat& q) {
  w.f32(q.x), w.f32(q.y), w.f32(q.z), w.f32(q.w);
  return true;
}
bool put(ByteWriter& w, const PlayerInfo& p) {
  w.i32(p.actor);
  return w.str(p.nickname);
}

// The variant index goes first as the type tag, then the value in that type's own form: the
// int32_t 5 becomes 01 05 00 00 00. On false, bytes may already be in the buffer; encodeMessage
// cuts them off again.
bool putValue(ByteWriter& w, const NetValue& value) {
  w.u8(static_cast<uint8_t>(value.index()));
  return std::visit(
      [&](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          w.u8(v ? 1 : 0);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          w.i32(v);
        } else if constexpr (std::is_same_v<T, float>) {
          w.f32(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return w.str(v);
        } else if constexpr (std::is_same_v<T, IntArray>) {
          if (!w.count(v.size())) return false;
          for (int32_t i : v) w.i32(i);
        } else {
          return put(w, v);
        }
        return true;
      },
      value);
}

// Only the 16-bit count is checked here. More than kMaxValues values still encode, and getValues
// then refuses them as FieldTooLong, so senders must keep to the bound themselves.
bool putValues(ByteWriter& w, const std::vector<NetValue>& values) {
  if (!w.count(values.size())) return false;
  for (const NetValue& v : values)
    if (!putValue(w, v)) return false;
  return true;
}

bool put(ByteWriter& w, const Hello& m) {
  w.u16(m.protocolVersion);
  return w.str(m.gameVersion) && w.str(m.nickname);
}
bool put(ByteWriter& w, const SetNickname& m) { return w.str(m.nickname); }
bool put(ByteWriter&, const JoinRandomRoom&) { return true; }
bool put(ByteWriter& w, const CreateRoom& m) {
  w.u8(m.options.maxPlayers), w.u8(m.options.visible), w.u8(m.options.open);
  return true;
}
bool put(ByteWriter&, const LeaveRoom&) { return true; }
bool put(ByteWriter& w, const LoadScene& m) { return w.str(m.sceneName); }
bool put(ByteWriter& w, const CreateObject& m) {
  w.i32(m.id);
  if (!w.str(m.templateName)) return false;
  put(w, m.position), put(w, m.rotation);
  w.u8(m.group);
  return true;
}
bool put(ByteWriter& w, const DestroyObject& m) {
  w.i32(m.id);
  return true;
}
bool put(ByteWriter& w, const RemoteCall& m) {
  w.i32(m.id);
  w.u8(static_cast<uint8_t>(m.target));
  return w.str(m.method) && putValues(w, m.args);
}
bool put(ByteWriter& w, const StreamState& m) {
  w.i32(m.id);
  return putValues(w, m.values);
}
bool put(ByteWriter& w, const Welcome& m) {
  w.u32(m.maxMessageBytes);
  return true;
}
bool put(ByteWriter& w, const Refused& m) {
  w.u8(static_cast<uint8_t>(m.cause));
  return w.str(m.reason);
}
bool put(ByteWriter&, const RandomJoinFailed&) { return true; }
bool put(ByteWriter& w, const CreateRoomFailed& m) { return w.str(m.reason); }
bool put(ByteWriter& w, const JoinedRoom& m) {
  if (!w.str(m.roomName)) return false;
  w.i32(m.localActor), w.i32(m.masterActor);
  if (!w.count(m.players.size())) return false;
  for (const PlayerInfo& p : m.players)
    if (!put(w, p)) return false;
  return true;
}
bool put(ByteWriter& w, const PlayerEntered& m) { return put(w, m.player); }
bool put(ByteWriter& w, const PlayerLeft& m) {
  w.i32(m.actor);
  return true;
}
bool put(ByteWriter& w, const MasterClientChanged& m) {
  w.i32(m.actor);
  return true;
}
bool put(ByteWriter& w, const NicknameChanged& m) { return put(w, m.player); }
bool put(ByteWriter&, const LeftRoom&) { return true; }
bool put(ByteWriter& w, const RelayedCall& m) {
  w.i32(m.sender);
  return put(w, m.call);
}

// ---- Decoding -------------------------------------------------------------------------------

struct In {
  ByteReader r;
  DecodeError error = DecodeError::None;

  // Keeps the first error, and returns false so that a getter can fail in one expression. A getter
  // that returns false must have come through here: decodePacket takes its error from this field
  // and would read None as success.
  bool fail(DecodeError e) {
    if (error == DecodeError::None) error = e;
    return false;
  }
  bool truncatedUnless(bool ok) { return ok || fail(DecodeError::Truncated); }
  bool invalidUnless(bool ok) { return ok || fail(DecodeError::InvalidField); }
};

bool getU8(In& in, uint8_t& v) { return in.truncatedUnless(in.r.u8(v)); }
bool getU16(In& in, uint16_t& v) { return in.truncatedUnless(in.r.u16(v)); }
bool getI32(In& in, int32_t& v) { return in.truncatedUnless(in.r.i32(v)); }

bool getBool(In& in, bool& v) {
  uint8_t b = 0;
  if (!getU8(in, b) || !in.invalidUnless(b <= 1)) return false;
  v = b == 1;
  return true;
}
bool getFloat(In& in, float& v) {
  return in.truncatedUnless(in.r.f32(v)) && in.invalidUnless(std::isfinite(v));
}
bool getId(In& in, NetworkId& id) { return getI32(in, id) && in.invalidUnless(id > 0); }
// Refuses actor 0, the scene, as well as negative numbers: an actor on the wire is a player.
bool getActor(In& in, ActorNumber& actor) {
  return getI32(in, actor) && in.invalidUnless(actor >= kFirstPlayerActor);
}
bool getCount(In& in, size_t bound, size_t& n) {
  uint16_t raw = 0;
  if (!getU16(in, raw)) return false;
  // Checked before the caller sizes a container or reads a string by this count.
  if (raw > bound) return in.fail(DecodeError::FieldTooLong);
  n = raw;
  return true;
}
bool getString(In& in, size_t maxBytes, std::string& s) {
  size_t length = 0;
  return getCount(in, maxBytes, length) && in.truncatedUnless(in.r.str(length, s));
}
bool get(In& in, NetVec3& v) { return getFloat(in, v.x) && getFloat(in, v.y) && getFloat(in, v.z); }
bool get(In& in, NetQuat& q) {
  return getFloat(in, q.x) && getFloat(in, q.y) && getFloat(in, q.z) && getFloat(in, q.w);
}
bool get(In& in, PlayerInfo& p) {
  return getActor(in, p.actor) && getString(in, kMaxNicknameBytes, p.nickname);
}

bool getValue(In& in, NetValue& value) {
  uint8_t tag = 0;
  if (!getU8(in, tag)) return false;
  switch (static_cast<ValueType>(tag)) {
    case ValueType::Bool: {
      bool b = false;
      if (!getBool(in, b)) return false;
      value = b;
      return true;
    }
    case ValueType::Int32: {
      int32_t i = 0;
      if (!getI32(in, i)) return false;
      value = i;
      return true;
    }
    case ValueType::Float32: {
      float f = 0;
      if (!getFloat(in, f)) return false;
      value = f;
      return true;
    }
    case ValueType::String: {
      std::string s;
      if (!getString(in, kMaxStringValueBytes, s)) return false;
      value = std::move(s);
      return true;
    }
    case ValueType::Vector3: {
      NetVec3 v;
      if (!get(in, v)) return false;
      value = v;
      return true;
    }
    case ValueType::Rotation: {
      NetQuat q;
      if (!get(in, q)) return false;
      value = q;
      return true;
    }
    case ValueType::IntArray: {
      size_t n = 0;
      // The payload bounds the length; a count beyond what is left is a truncation.
      if (!getCount(in, UINT16_MAX, n) || !in.truncatedUnless(n * 4 <= in.r.remaining()))
        return false;
      // By now the ints are known to fit in the payload, so the allocation is bounded by bytes
      // that really arrived: a count of 1000 with 40 bytes left would need 4000 and has already
      // failed.
      IntArray items(n);
      for (int32_t& item : items)
        if (!getI32(in, item)) return false;
      value = std::move(items);
      return true;
    }
  }
  // Reached for a tag past the last ValueType, such as 7; the cases above all return on their own.
  return in.fail(DecodeError::InvalidField);
}

bool getValues(In& in, std::vector<NetValue>& values) {
  size_t n = 0;
  if (!getCount(in, kMaxValues, n)) return false;
  values.resize(n);
  for (NetValue& v : values)
    if (!getValue(in, v)) return false;
  return true;
}

bool get(In& in, Hello& m) {
  return getU16(in, m.protocolVersion) && getString(in, kMaxNameBytes, m.gameVersion) &&
         getString(in, kMaxNicknameBytes, m.nickname);
}
bool get(In& in, SetNickname& m) { return getString(in, kMaxNicknameBytes, m.nickname); }
bool get(In&, JoinRandomRoom&) { return true; }
bool get(In& in, CreateRoom& m) {
  return getU8(in, m.options.maxPlayers) && getBool(in, m.options.visible) &&
         getBool(in, m.options.open);
}
bool get(In&, LeaveRoom&) { return true; }
bool get(In& in, LoadScene& m) { return getString(in, kMaxNameBytes, m.sceneName); }
bool get(In& in, CreateObject& m) {
  return getId(in, m.id) && getString(in, kMaxNameBytes, m.templateName) && get(in, m.position) &&
         get(in, m.rotation) && getU8(in, m.group);
}
bool get(In& in, DestroyObject& m) { return getId(in, m.id); }
bool get(In& in, RemoteCall& m) {
  uint8_t target = 0;
  if (!getId(in, m.id) || !getU8(in, target)) return false;
  // MasterClient is the last RpcTarget; a target appended to the enum must take its place here or
  // it will be refused.
  if (!in.invalidUnless(target <= static_cast<uint8_t>(RpcTarget::MasterClient))) return false;
  m.target = static_cast<RpcTarget>(target);
  return getString(in, kMaxNameBytes, m.method) && getValues(in, m.args);
}
bool get(In& in, StreamState& m) { return getId(in, m.id) && getValues(in, m.values); }
bool get(In& in, Welcome& m) { return in.truncatedUnless(in.r.u32(m.maxMessageBytes)); }
bool get(In& in, Refused& m) {
  uint8_t cause = 0;
  // Causes are numbered from 1, so a zero byte is refused as well as one above 12.
  if (!getU8(in, cause) || !in.invalidUnless(cause >= 1 && cause <= kLastDisconnectCause))
    return false;
  m.cause = static_cast<DisconnectCause>(cause);
  return getString(in, kMaxReasonBytes, m.reason);
}
bool get(In&, RandomJoinFailed&) { return true; }
bool get(In& in, CreateRoomFailed& m) { return getString(in, kMaxReasonBytes, m.reason); }
bool get(In& in, JoinedRoom& m) {
  size_t n = 0;
  if (!getString(in, kMaxNameBytes, m.roomName) || !getActor(in, m.localActor) ||
      !getActor(in, m.masterActor) || !getCount(in, kMaxPlayersPerRoom, n))
    return false;
  m.players.resize(n);
  for (PlayerInfo& p : m.players)
    if (!get(in, p)) return false;
  return true;
}
bool get(In& in, PlayerEntered& m) { return get(in, m.player); }
bool get(In& in, PlayerLeft& m) { return getActor(in, m.actor); }
bool get(In& in, MasterClientChanged& m) { return getActor(in, m.actor); }
bool get(In& in, NicknameChanged& m) { return get(in, m.player); }
bool get(In&, LeftRoom&) { return true; }
bool get(In& in, RelayedCall& m) { return getActor(in, m.sender) && get(in, m.call); }

using AlternativeDecoder = bool (*)(In&, Message&);

// Decodes into a local value and moves it in only when complete; a failure leaves out as it was.
// There is one instance per Message alternative, which gives the get overloads a common
// function-pointer type.
template <size_t I>
bool decodeAlternative(In& in, Message& out) {
  std::variant_alternative_t<I, Message> value;
  if (!get(in, value)) return false;
  out = std::move(value);
  return true;
}

template <size_t... I>
constexpr auto makeDecoders(std::index_sequence<I...>) {
  return std::array<AlternativeDecoder, sizeof...(I)>{&decodeAlternative<I>...};
}
// Indexed by tag minus one, in the order of Message: LeaveRoom is alternative 4, so tag 5 finds it
// at index 4. The table is built from the variant, so a new message needs only its put and get.
constexpr auto kDecoders = makeDecoders(std::make_index_sequence<std::variant_size_v<Message>>{});

}  // namespace

bool encodeMessage(const Message& message, Bytes& out) {
  // Offsets count from here because out may already hold earlier messages.
  const size_t start = out.size();
  ByteWriter w(out);
  w.u8(messageTag(message));
  // The payload length is known only after the fields are written, so two zero bytes hold its
  // place. DestroyObject with id 5 ends as 08 04 00 05 00 00 00.
  w.u16(0);
  const bool fits = std::visit([&](const auto& m) { return put(w, m); }, message);
  const size_t payload = out.size() - start - kMessageHeaderBytes;
  // Each count may fit 16 bits while the whole payload does not: 20000 ints need 80000 bytes.
  // Cutting back to start removes the header and any partial fields, so earlier messages in out
  // stay intact.
  if (!fits || payload > kMaxPayloadBytes) {
    out.resize(start);
    return false;
  }
  w.patchU16(start + 1, static_cast<uint16_t>(payload));
  return true;
}

std::string_view describe(DecodeError error) {
  switch (error) {
    case DecodeError::None: return "no error";
    case DecodeError::Truncated: return "truncated";
    case DecodeError::UnknownTag: return "unknown message";
    case DecodeError::InvalidField: return "invalid field";
    case DecodeError::FieldTooLong: return "field too long";
    case DecodeError::TrailingBytes: return "trailing bytes";
    case DecodeError::MessageTooLarge: return "message too large";
    case DecodeError::TooManyMessages: return "too many messages";
  }
  return "unknown error";
}

DecodeError decodePacket(std::span<const uint8_t> packet, const DecodeLimits& limits,
                         std::vector<Message>& out) {
  out.clear();
  ByteReader r(packet);
  DecodeError error = DecodeError::None;
  while (error == DecodeError::None && !r.atEnd()) {
    uint8_t tag = 0;
    uint16_t length = 0;
    std::span<const uint8_t> payload;
    if (!r.u8(tag) || !r.u16(length) || !r.bytes(length, payload)) {
      error = DecodeError::Truncated;
    } else if (tag == 0 || tag > kDecoders.size()) {
      // Tag 0 must stop here, because the table lookup below subtracts one.
      error = DecodeError::UnknownTag;
    } else if (kMessageHeaderBytes + length > limits.maxMessageBytes) {
      error = DecodeError::MessageTooLarge;
    } else if (out.size() == limits.maxMessagesPerPacket) {
      // Tested before the message is added, so exactly maxMessagesPerPacket messages still pass.
      error = DecodeError::TooManyMessages;
    } else {
      // A reader over this payload alone keeps a bad length inside one message from running into
      // the next.
      In in{ByteReader(payload)};
      Message& message = out.emplace_back();
      if (!kDecoders[tag - 1](in, message))
        error = in.error;
      else if (!in.r.atEnd())
        error = DecodeError::TrailingBytes;
    }
  }
  if (error != DecodeError::None) out.clear();
  return error;
}

// Steps from header to header without looking at tags or payloads. With keep 2 and messages of 3,
// 7 and 3 bytes it returns messages 3 and keptBytes 10. With keep 0, keptBytes stays 0.
std::optional<PacketFraming> readFraming(std::span<const uint8_t> packet, size_t keep) {
  PacketFraming framing;
  size_t at = 0;
  while (at < packet.size()) {
    if (packet.size() - at < kMessageHeaderBytes) return std::nullopt;
    const size_t length = packet[at + 1] | (static_cast<size_t>(packet[at + 2]) << 8);
    at += kMessageHeaderBytes + length;
    // A payload that overruns fails the whole packet, even when it comes after the first keep
    // messages.
    if (at > packet.size()) return std::nullopt;
    if (++framing.messages == keep) framing.keptBytes = at;
  }
  if (framing.messages < keep) framing.keptBytes = packet.size();
  return framing;
}

std::optional<uint16_t> peekHelloVersion(std::span<const uint8_t> packet) {
  ByteReader r(packet);
  uint8_t tag = 0;
  uint16_t length = 0;
  uint16_t version = 0;
  // The payload length is read only to step over it. The version is the first field of a Hello and
  // must stay there in later formats for this to work across versions.
  if (!r.u8(tag) || tag != messageTag(Hello{}) || !r.u16(length) || !r.u16(version))
    return std::nullopt;
  return version;
}

bool PacketBuilder::append(const Message& message) {
  // The message is encoded apart first because its size decides which packet it goes into; the
  // buffer is reused between calls.
  scratch_.clear();
  if (!encodeMessage(message, scratch_)) return false;
  appendEncoded(scratch_);
  return true;
}

void PacketBuilder::appendEncoded(std::span<const uint8_t> message) {
  // A message is not split. With a limit of 10 and messages of 6, 4 and 1 bytes, the first two
  // share a packet (6 + 4 is not over 10) and the third starts a new one.
  if (packets_.empty() || packets_.back().size() + message.size() > maxPacketBytes_)
    packets_.emplace_back();
  packets_.back().insert(packets_.back().end(), message.begin(), message.end());
}

// Leaves the builder empty and ready for the next batch.
std::vector<Bytes> PacketBuilder::take() { return std::exchange(packets_, {}); }

}  // namespace engine::net
