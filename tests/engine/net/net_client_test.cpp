// NetClient against the room server through the in-process network.
#include <gtest/gtest.h>

#include "engine/net/in_process_network.h"
#include "engine/net/stream.h"
#include "net_test_device.h"

namespace engine::net {
namespace {

using testing::TestDevice;

// Runs several clients against an in-process server and checks both the events they record and the
// state they can be asked for. Messages travel when a device is pumped or its client updated, so
// tests act, settle and then look. Devices join in the order they are made, and that order decides
// who shares a room and who is master client. Recorded events pile up until a test clears them, so
// counts reach back to the last clear. Tests that need other server settings or an empty server
// create their own network.
class NetClientTest : public ::testing::Test {
 protected:
  // Passes over all devices several times, because one answer can lead to the next request:
  // matchmaking may go from connecting through a failed random join to creating a room. The number
  // of rounds is fixed, so a longer chain would be left unfinished.
  void settle() {
    for (int round = 0; round < 4; ++round)
      for (auto& d : devices_) d->pump(now_);
  }
  TestDevice& device(const std::string& nickname) {
    // Ids follow the order of creation, so the first device made is network device 0.
    const int id = static_cast<int>(devices_.size());
    // Held by pointer, so references already handed out stay valid when the vector grows.
    devices_.push_back(std::make_unique<TestDevice>(network_.device(id), nickname));
    return *devices_.back();
  }
  // Settles before returning, so the next device to call this finds the room already there. EXPECT
  // is used because ASSERT cannot appear in a function that returns a value.
  TestDevice& inRoom(const std::string& nickname) {
    TestDevice& d = device(nickname);
    d.matchmake();
    settle();
    EXPECT_TRUE(d.client.inRoom()) << nickname;
    return d;
  }
  // A refused creation records a failure and returns 0. The other clients learn of the object only
  // once messages have been exchanged.
  NetworkId create(TestDevice& d, const std::string& templateName, NetVec3 at = {}) {
    const std::optional<NetworkId> id = d.client.createObject(templateName, at, NetQuat{});
    EXPECT_TRUE(id);
    return id.value_or(0);
  }

  // The high limit keeps bursts of messages clear of the server's rate check, since the fixture's
  // clock does not advance.
  InProcessNetwork network_{ServerSettings{.maxMessagesPerSecond = 1e6}};
  std::vector<std::unique_ptr<TestDevice>> devices_;
  double now_ = 0;
};

TEST_F(NetClientTest, FirstCreatesSecondJoinsThirdLandsInANewRoom) {
  TestDevice& a = inRoom("A");
  TestDevice& b = inRoom("B");
  TestDevice& c = inRoom("C");

  ASSERT_EQ(a.count<events::JoinedRoom>(), 1u);
  EXPECT_EQ(a.all<events::JoinedRoom>()[0].playerCount, 1u);
  // A looks for a random room first, finds none and then creates one. B's count below is 0 because
  // A's room was waiting.
  EXPECT_EQ(a.count<events::RandomJoinFailed>(), 1u);
  EXPECT_TRUE(a.client.isMasterClient());

  ASSERT_EQ(b.count<events::JoinedRoom>(), 1u);
  EXPECT_EQ(b.all<events::JoinedRoom>()[0].playerCount, 2u);
  EXPECT_EQ(b.count<events::RandomJoinFailed>(), 0u);
  EXPECT_EQ(b.client.roomName(), a.client.roomName());
  EXPECT_FALSE(b.client.isMasterClient());
  ASSERT_EQ(a.count<events::PlayerEntered>(), 1u);
  EXPECT_EQ(a.all<events::PlayerEntered>()[0].player.nickname, "B");

  // The first room is full with A and B, so C gets one of its own.
  EXPECT_NE(c.client.roomName(), a.client.roomName());
  EXPECT_EQ(c.all<events::JoinedRoom>()[0].playerCount, 1u);
  // Still one: C's arrival in another room is not announced to A.
  EXPECT_EQ(a.count<events::PlayerEntered>(), 1u);

  // Each sees the other's nickname as the next player.
  ASSERT_TRUE(a.client.nextPlayer() && b.client.nextPlayer());
  EXPECT_EQ(a.client.nextPlayer()->nickname, "B");
  EXPECT_EQ(b.client.nextPlayer()->nickname, "A");
  EXPECT_EQ(b.client.localPlayer()->nickname, "B");
  // Alone in a room there is no next player, and the result is null.
  EXPECT_EQ(c.client.nextPlayer(), nullptr);
}

TEST_F(NetClientTest, RoomOptionsDecideWhoRandomMatchmakingFinds) {
  struct Case {
    // Each later row changes one option of the first, so a failure points at that option.
    RoomOptions options;
    bool secondJoins;
  } cases[] = {
      {RoomOptions{2, true, true}, true},
      {RoomOptions{2, false, true}, false},  // hidden
      {RoomOptions{2, true, false}, false},  // closed
      {RoomOptions{1, true, true}, false},   // full with its creator
  };
  for (const Case& c : cases) {
    // A new network for each row, so that a room left by an earlier one cannot be found.
    InProcessNetwork network;
    TestDevice a(network.device(0), "A"), b(network.device(1), "B");
    a.client.connect("1");
    a.pump();
    a.client.createRoom(c.options);
    a.pump();
    ASSERT_TRUE(a.client.inRoom());
    b.client.connect("1");
    b.pump();
    b.client.joinRandomRoom();
    b.pump();
    EXPECT_EQ(b.client.inRoom(), c.secondJoins);
    // Finding no room is reported exactly once, and finding one reports no failure.
    EXPECT_EQ(b.count<events::RandomJoinFailed>(), c.secondJoins ? 0u : 1u);
  }
}

TEST_F(NetClientTest, ARoomNeverHoldsMoreThanTwoPlayers) {
  InProcessNetwork network;
  TestDevice a(network.device(0), "A");
  a.client.connect("1");
  a.pump();
  a.client.createRoom(RoomOptions{3, true, true});
  a.pump();
  // A limit of three is refused outright, not lowered to two, and leaves the client without a
  // room.
  ASSERT_EQ(a.count<events::CreateRoomFailed>(), 1u);
  EXPECT_FALSE(a.client.inRoom());
}

TEST_F(NetClientTest, LateJoinerMeetsSceneLiveCreationsAndLastStateButNoCalls) {
  TestDevice& a = inRoom("A");
  ASSERT_TRUE(a.client.loadSceneForAll("Lobby"));
  const NetworkId castle = create(a, "Castle", {5, 0, 1});
  // Created and destroyed before B arrives, so B must hear of neither.
  const NetworkId gone = create(a, "Effect");
  const NetworkId unit = create(a, "Knight");
  ASSERT_TRUE(a.client.writeStream(unit, {1.0f}));
  // Replaces the state written just before it. B should receive this one alone.
  ASSERT_TRUE(a.client.writeStream(unit, {0.5f, NetVec3{1, 2, 3}}));
  ASSERT_TRUE(a.client.destroyObject(gone));
  ASSERT_TRUE(a.client.call(castle, RpcTarget::All, "StartGame"));
  // Gets everything to the server before B joins, so what B sees is what the room kept and not
  // live traffic.
  settle();
  ASSERT_EQ(a.count<events::SceneLoadRequested>(), 1u);  // the master loads it too
  // The caller is among the receivers of All, so A gets its own call.
  ASSERT_EQ(a.count<events::RpcReceived>(), 1u);

  TestDevice& b = inRoom("B");
  // Turns events of different types into one list of words, so their order can be compared as well
  // as their number.
  std::vector<std::string> order;
  for (const NetEvent& e : b.events) {
    if (auto* s = std::get_if<events::SceneLoadRequested>(&e)) order.push_back("scene " + s->sceneName);
    if (auto* c = std::get_if<events::ObjectCreated>(&e)) order.push_back("create " + c->object.templateName);
    if (std::holds_alternative<events::StreamReceived>(e)) order.push_back("stream");
    if (std::holds_alternative<events::RpcReceived>(e)) order.push_back("call");
  }
  // The scene comes before the objects, and an object before its state, so a receiver has
  // somewhere to put each thing as it arrives.
  EXPECT_EQ(order, (std::vector<std::string>{"scene Lobby", "create Castle", "create Knight", "stream"}));
  const auto created = b.all<events::ObjectCreated>();
  EXPECT_EQ(created[0].object, (NetObject{castle, a.client.localActor(), "Castle", {5, 0, 1}, NetQuat{}, 0}));
  EXPECT_EQ(b.all<events::StreamReceived>()[0].values, (std::vector<NetValue>{0.5f, NetVec3{1, 2, 3}}));
  // The castle and the knight: the destroyed effect is not counted.
  EXPECT_EQ(b.client.objects().size(), 2u);
}

TEST_F(NetClientTest, RemoteCallTargets) {
  TestDevice& master = inRoom("M");
  TestDevice& other = inRoom("O");
  // Owned by the second player, so the master's rows also show that calling on an object does not
  // require owning it.
  const NetworkId castle = create(other, "Castle");
  settle();
  // Deliveries are counted on both devices, the sender included. All also runs on the sender,
  // Others leaves it out, and MasterClient reaches the master even when the master is the one
  // calling.
  struct Case {
    TestDevice* sender;
    RpcTarget target;
    int atMaster, atOther;
  } cases[] = {
      {&master, RpcTarget::All, 1, 1},    {&other, RpcTarget::All, 1, 1},
      {&master, RpcTarget::Others, 0, 1}, {&other, RpcTarget::Others, 1, 0},
      {&master, RpcTarget::MasterClient, 1, 0}, {&other, RpcTarget::MasterClient, 1, 0},
  };
  for (const Case& c : cases) {
    // Both records are emptied for each row, so the counts belong to that row alone.
    master.events.clear();
    other.events.clear();
    ASSERT_TRUE(c.sender->client.call(castle, c.target, "ClientSpawn", {NetVec3{1, 0, 2}, int32_t{3}}));
    settle();
    const std::string where = (c.sender == &master ? "from master, target " : "from other, target ") +
                              std::to_string(static_cast<int>(c.target));
    EXPECT_EQ(master.count<events::RpcReceived>(), static_cast<size_t>(c.atMaster)) << where;
    EXPECT_EQ(other.count<events::RpcReceived>(), static_cast<size_t>(c.atOther)) << where;
    for (const auto& rpc : master.all<events::RpcReceived>()) {
      EXPECT_EQ(rpc.id, castle);
      EXPECT_EQ(rpc.method, "ClientSpawn");
      EXPECT_EQ(rpc.args, (std::vector<NetValue>{NetVec3{1, 0, 2}, int32_t{3}}));
    }
    // Relayed or run on the sender itself, a call names who sent it.
    for (const TestDevice* d : {&master, &other})
      for (const auto& rpc : d->all<events::RpcReceived>()) EXPECT_EQ(rpc.sender, c.sender->client.localActor()) << where;
  }
}

TEST_F(NetClientTest, StreamReadingStopsAtTheFirstValueOfTheWrongType) {
  TestDevice& a = inRoom("A");
  TestDevice& b = inRoom("B");
  const NetworkId unit = create(a, "Knight");
  // health, position, then a bool where a rotation belongs
  ASSERT_TRUE(a.client.writeStream(unit, {75.0f, NetVec3{1, 2, 3}, true, NetQuat{}}));
  settle();
  ASSERT_EQ(b.count<events::StreamReceived>(), 1u);
  StreamReader in(b.all<events::StreamReceived>()[0].values);
  float health = 0;
  NetVec3 position;
  // Unusual starting values, so that a failed read which still wrote to its target would show.
  NetQuat rotation{9, 9, 9, 9};
  bool attacking = false;
  EXPECT_TRUE(in.read(health));
  EXPECT_TRUE(in.read(position));
  EXPECT_FALSE(in.read(rotation));
  // The value that stopped the reader is itself a bool and would fit here, so this refusal comes
  // from the earlier failure and not from a mismatch.
  EXPECT_FALSE(in.read(attacking));  // reading stays stopped
  EXPECT_EQ(health, 75.0f);
  EXPECT_EQ(position, (NetVec3{1, 2, 3}));
  EXPECT_EQ(rotation, (NetQuat{9, 9, 9, 9}));
  // Only the successful reads count: health and position.
  EXPECT_EQ(in.valuesRead(), 2u);
}

TEST_F(NetClientTest, OnlyTheOwnerWritesAndRemoves) {
  TestDevice& master = inRoom("M");
  TestDevice& other = inRoom("O");
  const NetworkId mine = create(master, "Knight");
  const NetworkId theirs = create(other, "Castle");
  settle();
  // Ownership is checked on the calling client, so the refusal comes back at once without a round
  // trip.
  EXPECT_FALSE(other.client.writeStream(mine, {1.0f}));
  EXPECT_FALSE(other.client.destroyObject(mine));
  EXPECT_FALSE(master.client.destroyObject(theirs));  // not even the master client, while they are here
  EXPECT_TRUE(other.client.destroyObject(theirs));
  settle();
  // Just the castle: the refused attempts left nothing behind for the other side to see.
  EXPECT_EQ(master.all<events::ObjectDestroyed>().size(), 1u);
  EXPECT_EQ(master.client.findObject(theirs), nullptr);
  EXPECT_NE(other.client.findObject(mine), nullptr);
}

TEST_F(NetClientTest, LeavingRemovesTheRoomsObjectsHereAndTheLeaversThere) {
  TestDevice& a = inRoom("A");
  TestDevice& b = inRoom("B");
  const NetworkId aCastle = create(a, "Castle");
  const NetworkId bCastle = create(b, "Castle");
  settle();
  a.events.clear();
  b.events.clear();

  // Sent just before leaving, so it must arrive before the departure.
  ASSERT_TRUE(a.client.call(bCastle, RpcTarget::Others, "EndBattleClient", {1.5f, true, int32_t{2}, int32_t{1}}));
  // Takes effect locally at once. The next two checks pass before any message has been exchanged.
  a.client.leaveRoom();
  EXPECT_FALSE(a.client.inRoom());
  EXPECT_TRUE(a.client.objects().empty());
  settle();

  std::vector<NetworkId> aRemoved;
  for (const auto& d : a.all<events::ObjectDestroyed>()) aRemoved.push_back(d.id);
  // The leaver is told of the removal of every object it knew, its own and the other player's, in
  // the order of creation.
  EXPECT_EQ(aRemoved, (std::vector<NetworkId>{aCastle, bCastle}));
  EXPECT_EQ(a.count<events::LeftRoom>(), 1u);
  // Comes after the removals, so a handler for it finds the objects already gone.
  EXPECT_TRUE(std::holds_alternative<events::LeftRoom>(a.events.back()));

  // The exact sequence for the one who stays: the call, the removal of A's castle, A's departure,
  // then the new master client. With four events in all, B's own castle cannot have been removed.
  ASSERT_EQ(b.events.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<events::RpcReceived>(b.events[0]));
  EXPECT_EQ(std::get<events::ObjectDestroyed>(b.events[1]).id, aCastle);
  EXPECT_EQ(std::get<events::PlayerLeft>(b.events[2]).player.nickname, "A");
  EXPECT_EQ(std::get<events::MasterClientChanged>(b.events[3]).actor, b.client.localActor());
  EXPECT_TRUE(b.client.isMasterClient());
  EXPECT_NE(b.client.findObject(bCastle), nullptr);

  // The one who left can look for a room again.
  a.client.joinRandomRoom();
  settle();
  // B still holds the old room, which has a free place again, so A lands back in it.
  EXPECT_EQ(a.client.roomName(), b.client.roomName());
}

TEST_F(NetClientTest, TrafficStillInFlightForTheLeftRoomIsNotDelivered) {
  TestDevice& a = inRoom("A");
  TestDevice& b = inRoom("B");
  const NetworkId bCastle = create(b, "Castle");
  ASSERT_TRUE(b.client.call(bCastle, RpcTarget::Others, "Ping"));
  ASSERT_TRUE(b.client.writeStream(bCastle, {1.0f}));
  b.pump();  // sent; waiting in A's inbox
  a.client.update(now_);
  // B's creation, call and stream write have not been delivered to A at this point, and none of
  // them may surface later.
  a.client.leaveRoom();
  settle();
  EXPECT_EQ(a.count<events::RpcReceived>(), 0u);
  EXPECT_EQ(a.count<events::StreamReceived>(), 0u);
  EXPECT_EQ(a.count<events::ObjectCreated>(), 0u);
  // A never saw the castle created, so there is no removal to report either.
  EXPECT_EQ(a.count<events::ObjectDestroyed>(), 0u);
  EXPECT_EQ(a.count<events::LeftRoom>(), 1u);
}

TEST_F(NetClientTest, ADroppedDeviceIsTreatedAsLeavingOnBothSides) {
  TestDevice& a = inRoom("A");
  TestDevice& b = inRoom("B");
  const NetworkId aCastle = create(a, "Castle");
  create(b, "Castle");
  settle();
  b.events.clear();
  // Device 0 is A, the first one made.
  network_.drop(0);
  settle();
  EXPECT_EQ(b.count<events::PlayerLeft>(), 1u);
  ASSERT_EQ(b.count<events::ObjectDestroyed>(), 1u);
  EXPECT_EQ(b.all<events::ObjectDestroyed>()[0].id, aCastle);
  EXPECT_TRUE(b.client.isMasterClient());

  // A's client clears up by itself: both castles are removed and the room is left, although the
  // server can no longer tell it anything.
  EXPECT_EQ(a.count<events::ObjectDestroyed>(), 2u);
  EXPECT_EQ(a.count<events::LeftRoom>(), 1u);
  ASSERT_EQ(a.count<events::Disconnected>(), 1u);
  EXPECT_EQ(a.all<events::Disconnected>()[0].cause, DisconnectCause::ConnectionLost);
  EXPECT_FALSE(a.client.isConnected());
}

TEST_F(NetClientTest, AnotherGameVersionIsToldWhyAndDisconnected) {
  TestDevice& a = device("A");
  a.matchmake("2");
  settle();
  ASSERT_EQ(a.count<events::Disconnected>(), 1u);
  const auto d = a.all<events::Disconnected>()[0];
  EXPECT_EQ(d.cause, DisconnectCause::VersionMismatch);
  // The message quotes the version that was refused, so a user can see what went wrong.
  EXPECT_NE(d.reason.find("game version \"2\""), std::string::npos) << d.reason;
  // The refusal comes before the connection counts as made, so no such event may appear first.
  EXPECT_EQ(a.count<events::ConnectedToMaster>(), 0u);
  EXPECT_FALSE(a.client.isConnected());
}

TEST_F(NetClientTest, SceneSynchronisationFollowsTheMasterOnly) {
  TestDevice& master = inRoom("M");
  TestDevice& other = inRoom("O");
  // Only the master client may change the scene, and the attempt must not reach anyone: the counts
  // below stay at one.
  EXPECT_FALSE(other.client.loadSceneForAll("Hack"));
  ASSERT_TRUE(master.client.loadSceneForAll("Game"));
  settle();
  for (TestDevice* d : {&master, &other}) {
    ASSERT_EQ(d->count<events::SceneLoadRequested>(), 1u);
    EXPECT_EQ(d->all<events::SceneLoadRequested>()[0].sceneName, "Game");
  }
  other.client.setAutomaticallySyncScene(false);
  ASSERT_TRUE(master.client.loadSceneForAll("Menu"));
  settle();
  // With synchronising off, B stays at one while the master goes on to two.
  EXPECT_EQ(other.count<events::SceneLoadRequested>(), 1u);
  EXPECT_EQ(master.count<events::SceneLoadRequested>(), 2u);
}

TEST_F(NetClientTest, NicknamesAreCheckedHereAndFollowedThere) {
  TestDevice& a = inRoom("A");
  TestDevice& b = inRoom("B");
  EXPECT_FALSE(a.client.setNickname(std::string(33, 'x')));
  // A control character is refused just as an overlong name is, and the old nickname stays in
  // place after both.
  EXPECT_FALSE(a.client.setNickname("bell\a"));
  EXPECT_EQ(a.client.nickname(), "A");
  EXPECT_TRUE(a.client.setNickname("Alice"));
  settle();
  ASSERT_TRUE(b.client.nextPlayer());
  // The change reaches a player already in the room, without anyone joining again.
  EXPECT_EQ(b.client.nextPlayer()->nickname, "Alice");
  EXPECT_EQ(a.client.localPlayer()->nickname, "Alice");
}

TEST_F(NetClientTest, RequestsOutsideARoomAreRefusedHere) {
  TestDevice& a = device("A");
  a.client.connect("1");
  settle();
  // Connected but in no room, so the refusals below are due to the missing room and not to a
  // missing connection.
  ASSERT_TRUE(a.client.isConnected());
  EXPECT_FALSE(a.client.createObject("Castle", {}, {}));
  EXPECT_FALSE(a.client.call(5, RpcTarget::All, "StartGame"));
  EXPECT_FALSE(a.client.loadSceneForAll("Game"));
  // However late the time, no stream write falls due outside a room.
  EXPECT_FALSE(a.client.streamWriteDue(10));
}

TEST_F(NetClientTest, StreamWritesFallDueAtTheStreamRate) {
  TestDevice& a = inRoom("A");
  a.client.setStreamRate(3);
  int due = 0;
  // The times run from 0 to 59/60 s. At three a second, writes fall due at about 0, 1/3 and 2/3,
  // and the next only at 1.
  for (int frame = 0; frame < 60; ++frame)  // one second at 60 frames
    if (a.client.streamWriteDue(frame / 60.0)) ++due;
  EXPECT_EQ(due, 3);
}

TEST_F(NetClientTest, TheSendRateBatchesWhatIsQueued) {
  TestDevice& a = inRoom("A");
  TestDevice& b = inRoom("B");
  const NetworkId castle = create(a, "Castle");
  // Ten sends a second make an interval of 0.1 s.
  a.client.setSendRate(10);
  // The clock still stands at 0, when A has already sent, so the creation stays queued until the
  // update at 1.00.
  settle();
  b.events.clear();
  a.client.update(1.00);  // sends the creation
  ASSERT_TRUE(a.client.call(castle, RpcTarget::Others, "Ping"));
  a.client.update(1.05);  // within the interval: held back
  b.pump();
  EXPECT_EQ(b.count<events::RpcReceived>(), 0u);
  // A full interval after the send at 1.00, so the held call goes out now.
  a.client.update(1.10);
  b.pump();
  EXPECT_EQ(b.count<events::RpcReceived>(), 1u);
}

TEST_F(NetClientTest, SubscribersSeeEveryEventAndMayLeaveWhileCalled) {
  TestDevice& a = inRoom("A");
  std::vector<size_t> seen;
  // Declared before the callback, which captures it by reference and so sees the value assigned
  // once subscribe returns.
  NetClient::SubscriptionId id = 0;
  id = a.client.subscribe([&](const NetEvent& e) {
    seen.push_back(e.index());
    // Unsubscribing from inside the callback must not disturb the delivery that is under way.
    a.client.unsubscribe(id);
  });
  a.client.loadSceneForAll("One");
  a.client.loadSceneForAll("Two");
  settle();
  // Two scene loads were requested, but the subscriber left during the first event, so one entry
  // is recorded. Its value is the position of that event type in the variant.
  EXPECT_EQ(seen, (std::vector<size_t>{NetEvent(events::SceneLoadRequested{}).index()}));
}

TEST(NetClientLimits, AMessageOverThePacketSizeIsRefusedAtTheSenderAndTheConnectionGoesOn) {
  // A server that takes the largest messages the format has still gets no packet over the
  // transport's size: the sender refuses such a message at once instead of stalling on it.
  InProcessNetwork network(ServerSettings{.maxMessageBytes = 65538});
  TestDevice a(network.device(0), "A"), b(network.device(1), "B");
  for (TestDevice* d : {&a, &b}) {
    d->matchmake();
    // A finishes matchmaking before B starts, so B finds A's room and not an empty server.
    for (int i = 0; i < 4; ++i) d->pump();
  }
  ASSERT_TRUE(b.client.inRoom());
  const NetworkId castle = *a.client.createObject("Castle", {}, {});
  RemoteCall call{castle, RpcTarget::Others, "Big", {IntArray{}}};
  // Adds one element at a time until the encoded call no longer fits a packet, which keeps the
  // test close to the limit. The loop ends at the break, or at the assertion if the format itself
  // cannot hold the message.
  for (size_t n = 16000;; ++n) {
    std::get<IntArray>(call.args[0]).assign(n, 7);
    Bytes encoded;
    ASSERT_TRUE(encodeMessage(call, encoded)) << n;
    if (encoded.size() > kMaxPacketBytes) break;
  }
  EXPECT_FALSE(a.client.call(castle, RpcTarget::Others, "Big", call.args));
  // A call that fits is still accepted right after the refusal.
  EXPECT_TRUE(a.client.call(castle, RpcTarget::Others, "Small", {int32_t{1}}));
  for (int i = 0; i < 3; ++i) {
    a.pump();
    b.pump();
  }
  // One call in all: no part of the refused one reached B.
  ASSERT_EQ(b.count<events::RpcReceived>(), 1u);
  EXPECT_EQ(b.all<events::RpcReceived>()[0].method, "Small");
}

}  // namespace
}  // namespace engine::net
