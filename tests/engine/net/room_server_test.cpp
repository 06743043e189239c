// The room server's checks, driven through the in-process network by a hand-made peer that
// sends what a NetClient never would.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/log.h"
#include "engine/net/in_process_network.h"
#include "in_process_raw_peer.h"
#include "net_test_device.h"

namespace engine::net {
namespace {

using testing::findMessage;
using testing::RawPeer;
using testing::receiveFirst;
using testing::TestDevice;

// Sets up a server with two participants: a real client that owns the room and a raw peer that can
// send anything. Tests act through the raw peer, then judge the outcome by the server's drop
// counters and by the events the master receives after a pump.
class NetRoomServerTest : public ::testing::Test {
 protected:
  // Takes settings so that derived fixtures can run the same meeting under tighter limits.
  explicit NetRoomServerTest(ServerSettings settings = ServerSettings{}) : network_(settings) {}

  // A NetClient that made a room with one object, and a raw peer that joined it.
  void meetInARoom() {
    // A fatal assertion in this helper only leaves the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    master_.matchmake();
    for (int i = 0; i < 3; ++i) master_.pump();  // hello, random join, creation
    ASSERT_TRUE(master_.client.inRoom());
    object_ = *master_.client.createObject("Castle", {}, {});
    master_.pump();
    raw_.hello();
    raw_.send({JoinRandomRoom{}});
    // Kept in a local because the pointer found in it is still read a few lines further down.
    const std::vector<Message> joining = raw_.receive();
    const JoinedRoom* joined = findMessage<JoinedRoom>(joining);
    ASSERT_TRUE(joined);
    rawActor_ = joined->localActor;
    // Lets the master process the peer's arrival before its events are cleared, so that a test
    // counts only what it caused itself.
    master_.pump();
    master_.events.clear();
  }
  // The counters run for the server's whole life, so a test that drops for the same reason more
  // than once compares with an earlier reading or expects the running total.
  uint64_t dropped(DropReason reason) const { return network_.server().stats().droppedFor(reason); }

  // Must stay declared before the device and the peer: members are constructed in declaration
  // order, and both are built from the network.
  InProcessNetwork network_;
  TestDevice master_{network_.device(0), "M"};
  RawPeer raw_{network_, 1};
  NetworkId object_ = 0;
  ActorNumber rawActor_ = 0;
};

TEST_F(NetRoomServerTest, ForbiddenRequestsAreDroppedCountedAndTheRoomGoesOn) {
  ASSERT_NO_FATAL_FAILURE(meetInARoom());
  // An id from the peer's own range, so that the missing template is the only thing wrong with the
  // request that uses it.
  const NetworkId rawId = makeNetworkId(rawActor_, 1);
  const struct {
    const char* name;
    Message message;
    DropReason reason;
  } cases[] = {
      {"writing the master's stream", StreamState{object_, {1.0f}}, DropReason::NotOwner},
      {"removing the master's object", DestroyObject{object_}, DropReason::NotOwner},
      {"creating under the master's ids", CreateObject{object_ + 1, "Knight", {}, {}, 0}, DropReason::InvalidRequest},
      {"creating under a scene id", CreateObject{5, "Knight", {}, {}, 0}, DropReason::InvalidRequest},
      {"creating without a template", CreateObject{rawId, "", {}, {}, 0}, DropReason::InvalidRequest},
      {"calling an object that does not exist", RemoteCall{object_ + 7, RpcTarget::All, "Ping", {}}, DropReason::UnknownObject},
      {"calling without a method", RemoteCall{object_, RpcTarget::All, "", {}}, DropReason::InvalidRequest},
      {"writing a stream of an unknown object", StreamState{object_ + 7, {1.0f}}, DropReason::UnknownObject},
      {"removing an unknown object", DestroyObject{object_ + 7}, DropReason::UnknownObject},
      {"loading a scene as the other player", LoadScene{"Game"}, DropReason::NotMaster},
      {"an invalid nickname", SetNickname{"tab\t"}, DropReason::InvalidRequest},
      {"a second hello", Hello{kProtocolVersion, "1", "again"}, DropReason::UnexpectedMessage},
      {"a server's message", Welcome{1}, DropReason::UnexpectedMessage},
      {"a call claiming to come from the master",
       RelayedCall{1, RemoteCall{object_, RpcTarget::All, "Ping", {}}}, DropReason::UnexpectedMessage},
  };
  // Each request must raise exactly its own counter by one, reach the master as no event at all,
  // and leave the master's object standing. The cases share one room, so a request that did harm
  // would also disturb the ones after it.
  for (const auto& c : cases) {
    const uint64_t before = dropped(c.reason);
    raw_.send({c.message});
    master_.pump();
    EXPECT_EQ(dropped(c.reason), before + 1) << c.name;
    EXPECT_TRUE(master_.events.empty()) << c.name;
    EXPECT_NE(master_.client.findObject(object_), nullptr) << c.name;
  }
  // Still in the room, still heard.
  raw_.send({RemoteCall{object_, RpcTarget::MasterClient, "ClientSpawn", {NetVec3{}, int32_t{0}}}});
  master_.pump();
  EXPECT_EQ(master_.count<events::RpcReceived>(), 1u);
  EXPECT_FALSE(raw_.closedWith);
}

// Destroying an object does not release its id, and ids may not go backwards either: after serial
// 4 has been used, both a second creation with it and one with the id just below, which was never
// used, are refused. That makes the two invalid requests.
TEST_F(NetRoomServerTest, IdsAreNeverUsedTwice) {
  ASSERT_NO_FATAL_FAILURE(meetInARoom());
  const NetworkId id = makeNetworkId(rawActor_, 4);
  raw_.send({CreateObject{id, "Knight", {}, {}, 0}, DestroyObject{id}, CreateObject{id, "Knight", {}, {}, 0},
             CreateObject{id - 1, "Knight", {}, {}, 0}});
  master_.pump();
  EXPECT_EQ(master_.count<events::ObjectCreated>(), 1u);
  EXPECT_EQ(master_.count<events::ObjectDestroyed>(), 1u);
  EXPECT_EQ(dropped(DropReason::InvalidRequest), 2u);
}

// No CreateObject was ever sent for id 42, yet calls on it are relayed, unlike calls on an unknown
// id from a player's range. The receiver learns the sender from the server's stamp and not from
// anything the caller wrote.
TEST_F(NetRoomServerTest, CallsThroughSceneObjectsAreRelayedStampedWithTheirSender) {
  ASSERT_NO_FATAL_FAILURE(meetInARoom());
  raw_.send({RemoteCall{42, RpcTarget::Others, "StartGame", {}}});
  master_.pump();
  ASSERT_EQ(master_.count<events::RpcReceived>(), 1u);
  EXPECT_EQ(master_.all<events::RpcReceived>()[0].id, 42);
  EXPECT_EQ(master_.all<events::RpcReceived>()[0].sender, rawActor_);

  // The master's own calls reach the raw peer stamped with the master's actor.
  ASSERT_TRUE(master_.client.call(42, RpcTarget::Others, "StartGame"));
  master_.pump();
  const std::vector<Message> got = raw_.receive();
  const RelayedCall* relayed = findMessage<RelayedCall>(got);
  ASSERT_TRUE(relayed);
  EXPECT_EQ(relayed->sender, master_.client.localActor());
  // The call inside the stamp arrives unchanged, target included.
  EXPECT_EQ(relayed->call, (RemoteCall{42, RpcTarget::Others, "StartGame", {}}));
  // Clients get calls only in their stamped form; a bare RemoteCall would leave the receiver
  // without a sender.
  EXPECT_FALSE(findMessage<RemoteCall>(got));
}

TEST_F(NetRoomServerTest, RoomMessagesFromOutsideARoomAreDropped) {
  // The handshake is done but no room is joined, so membership is the only condition these four
  // requests miss.
  raw_.hello();
  raw_.send({RemoteCall{42, RpcTarget::All, "StartGame", {}}, StreamState{1000001, {1.0f}},
             CreateObject{1000001, "Knight", {}, {}, 0}, LoadScene{"Game"}});
  EXPECT_EQ(dropped(DropReason::NotInRoom), 4u);
  // Leaving is the exception: it is confirmed even without a room, so a client that asks twice
  // still gets its answer.
  raw_.send({LeaveRoom{}});
  EXPECT_TRUE(findMessage<LeftRoom>(raw_.receive()));  // answered all the same
}

TEST_F(NetRoomServerTest, MalformedAndOversizePacketsAreDroppedWithoutHarm) {
  ASSERT_NO_FATAL_FAILURE(meetInARoom());
  raw_.sendBytes({0xFF, 0x00});
  // The header announces a payload of four bytes but only one follows. The packet before it is
  // even shorter than a header.
  raw_.sendBytes({messageTag(DestroyObject{}), 0x04, 0x00, 0x01});
  Bytes big;
  ASSERT_TRUE(encodeMessage(StreamState{makeNetworkId(rawActor_, 1), {std::string(1000, 'x'), std::string(1000, 'y')}}, big));
  {
    // A network of its own, as the lower size limit would otherwise apply to the whole test. This
    // peer has said hello but is in no room, and the packet must still count as too large, so size
    // is judged before the request itself.
    InProcessNetwork small(ServerSettings{.maxMessageBytes = 512});
    RawPeer peer(small, 0);
    peer.hello();
    peer.sendBytes(big);
    EXPECT_EQ(small.server().stats().droppedFor(DropReason::TooLarge), 1u);
    EXPECT_FALSE(peer.closedWith);
  }
  // Only the two broken packets count here; the oversize one went to the other server, which keeps
  // its own statistics.
  EXPECT_EQ(dropped(DropReason::Malformed), 2u);
  raw_.send({RemoteCall{object_, RpcTarget::Others, "Ping", {}}});
  master_.pump();
  EXPECT_EQ(master_.count<events::RpcReceived>(), 1u);
}

class NetRoomServerRateTest : public NetRoomServerTest {
 protected:
  // The small allowance is also the size of the burst a peer may send at once, which lets a test
  // count single messages against it.
  NetRoomServerRateTest() : NetRoomServerTest(ServerSettings{.maxMessagesPerSecond = 5}) {}
};

TEST_F(NetRoomServerRateTest, EveryMessageCountsUnreadAndAPersistentOffenderIsDisconnected) {
  ASSERT_NO_FATAL_FAILURE(meetInARoom());  // 2 of the peer's 5 spent: hello and join
  // Three of the peer's five messages are left, so of these ten calls three get through and seven
  // are dropped.
  std::vector<Message> burst(10, RemoteCall{object_, RpcTarget::Others, "Ping", {}});
  raw_.send(burst);
  master_.pump();
  EXPECT_EQ(master_.count<events::RpcReceived>(), 3u);
  EXPECT_EQ(dropped(DropReason::RateLimited), 7u);

  // A second later the bucket is full again. Leaving counts like any message, and what is over
  // the rate is not even read: a garbled message there is not seen as malformed.
  network_.setTime(1.0);
  // The five calls use up the refilled allowance, which brings the master's total from 3 to 8. The
  // leave request and the garbled packet both come after that and raise the drops from 7 to 9.
  std::vector<Message> fiveAndLeave(5, RemoteCall{object_, RpcTarget::Others, "Ping", {}});
  fiveAndLeave.push_back(LeaveRoom{});
  raw_.send(fiveAndLeave);
  raw_.sendBytes({messageTag(DestroyObject{}), 0x01, 0x00, 0xFF});
  master_.pump();
  EXPECT_EQ(master_.count<events::RpcReceived>(), 8u);
  // The leave request was dropped for its rate, so the peer must still be in the room.
  EXPECT_EQ(master_.count<events::PlayerLeft>(), 0u);
  EXPECT_EQ(dropped(DropReason::RateLimited), 9u);
  EXPECT_EQ(dropped(DropReason::Malformed), 0u);
  EXPECT_FALSE(raw_.closedWith);

  // It keeps at it: it is disconnected with the reason, and its room-mate sees it go.
  raw_.send(burst);
  // The clock has not moved since the last burst, so nothing was refilled and all ten messages
  // were over the rate. Receiving is what lets the raw peer notice that it was closed.
  raw_.receive();
  EXPECT_EQ(raw_.closedWith, DisconnectCause::RateExceeded);
  EXPECT_EQ(network_.server().stats().closedOverRate, 1u);
  master_.pump();
  EXPECT_EQ(master_.count<events::PlayerLeft>(), 1u);
}

// A failed handshake gets an answer with a cause and a readable reason before the connection
// closes, and the client must not keep occupying a slot. Version differences have a cause of their
// own, while a bad nickname, a missing hello and garbage all count as protocol violations.
TEST(NetRoomServerHandshake, BadHandshakesAreRefusedWithTheirCause) {
  const struct {
    const char* name;
    Bytes packet;
    DisconnectCause cause;
  } cases[] = {
      {"another protocol version", [] { Bytes b; (void)encodeMessage(Hello{kProtocolVersion + 1, "1", ""}, b); return b; }(),
       DisconnectCause::VersionMismatch},
      {"another game version", [] { Bytes b; (void)encodeMessage(Hello{kProtocolVersion, "0.9", ""}, b); return b; }(),
       DisconnectCause::VersionMismatch},
      {"an invalid nickname", [] { Bytes b; (void)encodeMessage(Hello{kProtocolVersion, "1", "a\nb"}, b); return b; }(),
       DisconnectCause::ProtocolViolation},
      {"no hello first", [] { Bytes b; (void)encodeMessage(JoinRandomRoom{}, b); return b; }(),
       DisconnectCause::ProtocolViolation},
      {"garbage", Bytes{1, 2, 3}, DisconnectCause::ProtocolViolation},
  };
  for (const auto& c : cases) {
    // A fresh server for each case, so that the client count afterwards can be compared with zero.
    InProcessNetwork network;
    RawPeer peer(network, 0);
    peer.sendBytes(c.packet);
    const std::vector<Message> answer = peer.receive();
    const Refused* refused = findMessage<Refused>(answer);
    ASSERT_TRUE(refused) << c.name;
    EXPECT_EQ(refused->cause, c.cause) << c.name;
    EXPECT_FALSE(refused->reason.empty()) << c.name;
    EXPECT_EQ(peer.closedWith, c.cause) << c.name;
    EXPECT_EQ(network.server().clientCount(), 0u) << c.name;
  }
}

TEST(NetRoomServerHandshake, ASilentConnectionIsClosedAfterTheHandshakeTime) {
  InProcessNetwork network(ServerSettings{.handshakeTimeoutSeconds = 5});
  // Both connect at time 0, and only one says hello. The checks at 4.9 and 5.1 seconds enclose the
  // timeout of 5, and the quick peer shows that it applies only while the handshake is
  // outstanding.
  RawPeer silent(network, 0), quick(network, 1);
  quick.hello();
  network.setTime(4.9);
  silent.receive();
  EXPECT_FALSE(silent.closedWith);
  network.setTime(5.1);
  silent.receive();
  EXPECT_EQ(silent.closedWith, DisconnectCause::HandshakeTimeout);
  quick.receive();
  EXPECT_FALSE(quick.closedWith);
}

TEST(NetRoomServerLimits, ClientsAndRoomsAreBounded) {
  InProcessNetwork network(ServerSettings{.maxRooms = 1, .maxClients = 2});
  TestDevice a(network.device(0), "A"), b(network.device(1), "B"), c(network.device(2), "C");
  // Connecting and pumping one device at a time fixes the order: A and B take the two slots, so it
  // is C that finds the server full.
  for (TestDevice* d : {&a, &b, &c}) {
    d->client.connect("1");
    d->pump();
  }
  ASSERT_EQ(c.count<events::Disconnected>(), 1u);
  EXPECT_EQ(c.all<events::Disconnected>()[0].cause, DisconnectCause::ServerFull);

  a.client.createRoom();
  a.pump();
  ASSERT_TRUE(a.client.inRoom());
  b.client.createRoom();
  b.pump();
  ASSERT_EQ(b.count<events::CreateRoomFailed>(), 1u);
  // The reason must name the configured maximum, so that the player can see which limit was hit.
  EXPECT_NE(b.all<events::CreateRoomFailed>()[0].reason.find("1 rooms"), std::string::npos);
}


class NetRoomServerCapsTest : public NetRoomServerTest {
 protected:
  // Chosen so that each cap can be reached on its own: three objects per client against five per
  // room, and room for two kilobyte states per client against three per room.
  NetRoomServerCapsTest()
      : NetRoomServerTest(ServerSettings{.maxObjectsPerClient = 3,
                                         .maxObjectsPerRoom = 5,
                                         .maxStreamBytesPerClient = 2500,
                                         .maxStreamBytesPerRoom = 3500}) {}
  // The text alone is 1000 bytes and its framing adds a little, so two states stay below 2500 and
  // three do not.
  static StreamState kilobyteState(NetworkId id) { return StreamState{id, {std::string(1000, 'k')}}; }
};

TEST_F(NetRoomServerCapsTest, ObjectsAndKeptStatesPastTheCapsAreRefusedCountedAndTheRoomGoesOn) {
  ASSERT_NO_FATAL_FAILURE(meetInARoom());  // the master has one object
  const auto id = [&](int serial) { return makeNetworkId(rawActor_, serial); };
  const auto overCap = [&] { return dropped(DropReason::OverCap); };

  // Per client: three objects, the fourth refused.
  raw_.send({CreateObject{id(1), "Knight", {}, {}, 0}, CreateObject{id(2), "Knight", {}, {}, 0},
             CreateObject{id(3), "Knight", {}, {}, 0}, CreateObject{id(4), "Knight", {}, {}, 0}});
  master_.pump();
  EXPECT_EQ(master_.count<events::ObjectCreated>(), 3u);
  // Three created objects and one refusal: the fourth fails on the client's cap while the room,
  // with four objects by then, still has space for one more.
  EXPECT_EQ(overCap(), 1u);
  // Per room: the master's fifth object fits, its sixth does not.
  ASSERT_TRUE(master_.client.createObject("Castle", {}, {}));
  // This would only be the master's third object, which its own cap allows, so the refusal can
  // come only from the room's cap. The call itself succeeds on the client; the refusal shows only
  // in the server's counter.
  ASSERT_TRUE(master_.client.createObject("Castle", {}, {}));
  master_.pump();
  EXPECT_EQ(overCap(), 2u);

  // Kept states: two of about a kilobyte fit the client's 2500 bytes, a third does not; writing
  // an object's state again replaces what it keeps.
  raw_.send({kilobyteState(id(1)), kilobyteState(id(2)), kilobyteState(id(3)), kilobyteState(id(1))});
  master_.pump();
  // Two first states and the rewrite of the first object get through, while the third object's
  // state is refused. The rewrite fits because the old state's bytes are given back before the new
  // ones count.
  EXPECT_EQ(master_.count<events::StreamReceived>(), 3u);
  EXPECT_EQ(overCap(), 3u);
  // The room's 3500 bytes: the master's first state fits beside the peer's two, a second does not.
  ASSERT_TRUE(master_.client.writeStream(object_, {std::string(1000, 'm')}));
  master_.pump();
  raw_.receive();
  // The master would hold about 2000 bytes, within its own 2500, but the room would reach about
  // 4000 with the peer's two states. The refusal therefore tests the room's limit.
  ASSERT_TRUE(master_.client.writeStream(makeNetworkId(master_.client.localActor(), 2), {std::string(1000, 'm')}));
  master_.pump();
  EXPECT_EQ(overCap(), 4u);

  // A removal frees its share, and the room goes on.
  raw_.send({DestroyObject{id(2)}, CreateObject{id(5), "Knight", {}, {}, 0}, kilobyteState(id(5))});
  master_.pump();
  // The counter stays at 4 because destroying one object returned both its place and its kilobyte
  // of state, which the new object and its state then use.
  EXPECT_EQ(overCap(), 4u);
  EXPECT_NE(master_.client.findObject(id(5)), nullptr);
  EXPECT_FALSE(raw_.closedWith);
}

TEST(NetRoomServerTemplates, OnlyDeclaredTemplatesAreCreatedAndReplayedToLaterJoiners) {
  // With this set given, only the names in it may be created.
  InProcessNetwork network(ServerSettings{.networkedTemplates = std::set<std::string, std::less<>>{"Castle"}});
  RawPeer creator(network, 0);
  creator.hello();
  creator.send({CreateRoom{}});
  const std::optional<JoinedRoom> joined = receiveFirst<JoinedRoom>(creator);
  ASSERT_TRUE(joined);
  const NetworkId castle = makeNetworkId(joined->localActor, 1), spy = makeNetworkId(joined->localActor, 2);
  creator.send({CreateObject{castle, "Castle", {}, {}, 0}, CreateObject{spy, "Shop", {}, {}, 0}});
  // Read right after the send, without receiving first: the in-process server has already handled
  // the packet by then.
  EXPECT_EQ(network.server().stats().droppedFor(DropReason::UndeclaredTemplate), 1u);

  TestDevice later(network.device(1), "L");
  later.matchmake();
  for (int i = 0; i < 3; ++i) later.pump();
  ASSERT_TRUE(later.client.inRoom());
  // The later player must be told about the object made before it joined, but only about the one
  // the server accepted, so a refused creation leaves nothing to replay.
  ASSERT_EQ(later.count<events::ObjectCreated>(), 1u);
  EXPECT_EQ(later.all<events::ObjectCreated>()[0].object.templateName, "Castle");
  EXPECT_EQ(later.client.findObject(spy), nullptr);
  EXPECT_FALSE(creator.closedWith);
}

TEST_F(NetRoomServerTest, OnlyOwnersRemoveAndScenesArePlainNames) {
  ASSERT_NO_FATAL_FAILURE(meetInARoom());
  const NetworkId rawObject = makeNetworkId(rawActor_, 1);
  raw_.send({CreateObject{rawObject, "Knight", {}, {}, 0}});
  master_.pump();
  // The raw peer joined second; the master client cannot remove what it owns while it is here.
  RawPeer masterRaw(network_, 5);
  masterRaw.hello();
  masterRaw.send({CreateRoom{}});
  const std::optional<JoinedRoom> own = receiveFirst<JoinedRoom>(masterRaw);
  ASSERT_TRUE(own);
  ASSERT_EQ(own->masterActor, own->localActor);
  RawPeer guest(network_, 6);
  guest.hello();
  guest.send({JoinRandomRoom{}});
  const std::optional<JoinedRoom> guestJoined = receiveFirst<JoinedRoom>(guest);
  ASSERT_TRUE(guestJoined);
  // The first room already has its two players, so the random join has to land in the room just
  // created; the checks on ownership mean nothing otherwise.
  ASSERT_EQ(guestJoined->roomName, own->roomName);
  const NetworkId guestObject = makeNetworkId(guestJoined->localActor, 1);
  guest.send({CreateObject{guestObject, "Knight", {}, {}, 0}});
  const uint64_t notOwner = dropped(DropReason::NotOwner);
  // The sender is this room's master, so the drop shows that being master does not give the right
  // to remove an object of a player who is still present.
  masterRaw.send({DestroyObject{guestObject}});
  EXPECT_EQ(dropped(DropReason::NotOwner), notOwner + 1);
  EXPECT_FALSE(receiveFirst<DestroyObject>(guest));

  // Exactly kMaxNameBytes long, which is still accepted: it is one of the two loads the guest must
  // receive at the end.
  const std::string tooLong(kMaxNameBytes, 'n');
  // Path separators of both kinds, a control character and the two dot names are refused, so a
  // scene name can never act as a path on the receiving side. Spaces are fine, as "Online battle"
  // shows below.
  const char* const badNames[] = {"../secrets", "levels/one", "levels\\one", "tab\there", "..", "."};
  const uint64_t invalid = dropped(DropReason::InvalidRequest);
  for (const char* name : badNames) masterRaw.send({LoadScene{name}});
  EXPECT_EQ(dropped(DropReason::InvalidRequest), invalid + std::size(badNames));
  EXPECT_FALSE(receiveFirst<LoadScene>(guest));
  masterRaw.send({LoadScene{"Online battle"}, LoadScene{tooLong}});
  const std::vector<Message> loads = guest.receive();
  EXPECT_EQ(std::count_if(loads.begin(), loads.end(), [](const Message& m) { return std::holds_alternative<LoadScene>(m); }), 2);
}

TEST_F(NetRoomServerTest, ClientStringsReachTheLogEscaped) {
  ASSERT_NO_FATAL_FAILURE(meetInARoom());
  std::vector<std::string> lines;
  // The sink writes into a local vector, so the previous one has to be put back before this test
  // returns. That is also why no fatal assertion stands between the two calls.
  const log::Sink previous = log::setSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
  raw_.send({RemoteCall{object_ + 9, RpcTarget::All, "x\n2026-01-01 00:00:00.000 error forged\x1b[2J", {}}});
  RawPeer stranger(network_, 7);
  stranger.send({Hello{kProtocolVersion, "9\r\nfake line", ""}});
  log::setSink(previous);
  // One line comes from the call on an unknown object and one from the refused game version. An
  // unescaped line break would let a client forge a log entry of its own.
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos) << line;
  }
  // The newline appears as the four characters \x0a inside quotes, so the text stays readable and
  // on one line.
  EXPECT_NE(lines[0].find("\"x\\x0a2026"), std::string::npos) << lines[0];
}

TEST(NetRoomServerActors, ARoomNeverRunsOutOfActorNumbers) {
  // The clock never advances here, so the allowance is never refilled; it has to cover every
  // message of the long loop by itself.
  InProcessNetwork network(ServerSettings{.maxMessagesPerSecond = 1e9});
  RawPeer waiting(network, 0), churner(network, 1);
  waiting.hello();
  waiting.send({CreateRoom{}});
  ASSERT_TRUE(receiveFirst<JoinedRoom>(waiting));
  churner.hello();
  std::set<ActorNumber> numbers;
  // Goes through the whole number range about twice, so numbers must be reused, and reuse must
  // skip the one held by the waiting player.
  for (int i = 0; i < 2 * kMaxActorNumber + 10; ++i) {
    churner.send({JoinRandomRoom{}, LeaveRoom{}});
    const std::optional<JoinedRoom> joined = receiveFirst<JoinedRoom>(churner);
    ASSERT_TRUE(joined) << "join " << i;
    // Two players each time show that the churner keeps returning to the same room, whose
    // numbering is the one under test.
    ASSERT_EQ(joined->players.size(), 2u) << "join " << i;
    numbers.insert(joined->localActor);
    ASSERT_NE(joined->localActor, joined->masterActor);
  }
  EXPECT_EQ(numbers.size(), static_cast<size_t>(kMaxActorNumber - 1));  // all but the waiting player's
  waiting.receive();
  EXPECT_FALSE(waiting.closedWith);
}

TEST(NetRoomServerSlots, ClientsOutsideRoomsGiveWayToTheReserveAndThenTimeOut) {
  InProcessNetwork network(
      ServerSettings{.maxClients = 4, .idleTimeoutSeconds = 60, .reservedClients = 2, .reserveGraceSeconds = 10});
  RawPeer first(network, 0), second(network, 1), inRoom(network, 2);
  // The hellos come at 0, 1 and 5 seconds, so the clients outside a room have a clear order of
  // waiting. The third peer says hello at 1 but enters a room at once.
  first.hello();
  network.setTime(1);
  second.hello();
  inRoom.hello();
  inRoom.send({CreateRoom{}});
  network.setTime(5);
  RawPeer newcomer(network, 3);
  newcomer.hello();
  // Four of four slots; two outside rooms may stay, three wait: after the grace the longest
  // waiting gives way.
  network.setTime(10.5);
  EXPECT_FALSE(first.closedWith);
  network.setTime(10.5);
  // At 10.5 seconds only the first client's hello is more than the grace of 10 seconds old. The
  // peer learns of the closing when it receives, which is why the check before this could still
  // find it open.
  first.receive();
  EXPECT_EQ(first.closedWith, DisconnectCause::Idle);
  second.receive();
  EXPECT_FALSE(second.closedWith);
  // After the idle time nobody stays outside a room; a player in a room is never closed.
  network.setTime(70);
  // At 70 seconds both remaining clients outside a room have waited at least 65, more than the
  // idle limit of 60. The player in the room has been silent just as long and must stay.
  for (RawPeer* peer : {&second, &newcomer, &inRoom}) peer->receive();
  EXPECT_EQ(second.closedWith, DisconnectCause::Idle);
  EXPECT_EQ(newcomer.closedWith, DisconnectCause::Idle);
  EXPECT_FALSE(inRoom.closedWith);
  // The one who gave way to the reserve and the two who timed out share this counter, and the
  // single client left is the one in the room.
  EXPECT_EQ(network.server().stats().closedIdle, 3u);
  EXPECT_EQ(network.server().clientCount(), 1u);
}

}  // namespace
}  // namespace engine::net
