// The room server's checks, driven through the in-process network by a hand-made peer that
// sends what a NetClient never would.
#include <gtest/gtest.h>

#include "engine/net/in_process_network.h"
#include "net_test_device.h"

namespace engine::net {
namespace {

using testing::TestDevice;

// A connection that speaks raw protocol messages.
class RawPeer {
 public:
  RawPeer(InProcessNetwork& network, int device) : transport_(network.device(device)("1")) {
    transport_->connect();
  }
  void send(const std::vector<Message>& messages) {
    Bytes packet;
    for (const Message& m : messages) EXPECT_TRUE(encodeMessage(m, packet));
    transport_->send(packet);
  }
  void sendBytes(const Bytes& packet) { transport_->send(packet); }
  // Everything received since the last call.
  std::vector<Message> receive() {
    std::vector<Message> all;
    while (std::optional<TransportEvent> e = transport_->poll()) {
      if (e->kind == TransportEvent::Kind::Disconnected) closedWith = e->cause;
      if (e->kind != TransportEvent::Kind::Received) continue;
      std::vector<Message> part;
      EXPECT_EQ(decodePacket(e->packet, DecodeLimits{}, part), DecodeError::None);
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  }
  void hello(const std::string& nickname = "raw") { send({Hello{kProtocolVersion, "1", nickname}}); }

  std::optional<DisconnectCause> closedWith;

 private:
  std::unique_ptr<ClientTransport> transport_;
};

template <class T>
const T* findMessage(const std::vector<Message>& messages) {
  for (const Message& m : messages)
    if (const T* t = std::get_if<T>(&m)) return t;
  return nullptr;
}

class NetRoomServerTest : public ::testing::Test {
 protected:
  explicit NetRoomServerTest(ServerSettings settings = ServerSettings{}) : network_(settings) {}

  // A NetClient that made a room with one object, and a raw peer that joined it.
  void meetInARoom() {
    master_.matchmake();
    for (int i = 0; i < 3; ++i) master_.pump();  // hello, random join, creation
    ASSERT_TRUE(master_.client.inRoom());
    object_ = *master_.client.createObject("Castle", {}, {});
    master_.pump();
    raw_.hello();
    raw_.send({JoinRandomRoom{}});
    const std::vector<Message> joining = raw_.receive();
    const JoinedRoom* joined = findMessage<JoinedRoom>(joining);
    ASSERT_TRUE(joined);
    rawActor_ = joined->localActor;
    master_.pump();
    master_.events.clear();
  }
  uint64_t dropped(DropReason reason) const { return network_.server().stats().droppedFor(reason); }

  InProcessNetwork network_;
  TestDevice master_{network_.device(0), "M"};
  RawPeer raw_{network_, 1};
  NetworkId object_ = 0;
  ActorNumber rawActor_ = 0;
};

TEST_F(NetRoomServerTest, ForbiddenRequestsAreDroppedCountedAndTheRoomGoesOn) {
  ASSERT_NO_FATAL_FAILURE(meetInARoom());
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
  EXPECT_EQ(relayed->call, (RemoteCall{42, RpcTarget::Others, "StartGame", {}}));
  EXPECT_FALSE(findMessage<RemoteCall>(got));
}

TEST_F(NetRoomServerTest, RoomMessagesFromOutsideARoomAreDropped) {
  raw_.hello();
  raw_.send({RemoteCall{42, RpcTarget::All, "StartGame", {}}, StreamState{1000001, {1.0f}},
             CreateObject{1000001, "Knight", {}, {}, 0}, LoadScene{"Game"}});
  EXPECT_EQ(dropped(DropReason::NotInRoom), 4u);
  raw_.send({LeaveRoom{}});
  EXPECT_TRUE(findMessage<LeftRoom>(raw_.receive()));  // answered all the same
}

TEST_F(NetRoomServerTest, MalformedAndOversizePacketsAreDroppedWithoutHarm) {
  ASSERT_NO_FATAL_FAILURE(meetInARoom());
  raw_.sendBytes({0xFF, 0x00});
  raw_.sendBytes({messageTag(DestroyObject{}), 0x04, 0x00, 0x01});
  Bytes big;
  ASSERT_TRUE(encodeMessage(StreamState{makeNetworkId(rawActor_, 1), {std::string(1000, 'x'), std::string(1000, 'y')}}, big));
  {
    InProcessNetwork small(ServerSettings{.maxMessageBytes = 512});
    RawPeer peer(small, 0);
    peer.hello();
    peer.sendBytes(big);
    EXPECT_EQ(small.server().stats().droppedFor(DropReason::TooLarge), 1u);
    EXPECT_FALSE(peer.closedWith);
  }
  EXPECT_EQ(dropped(DropReason::Malformed), 2u);
  raw_.send({RemoteCall{object_, RpcTarget::Others, "Ping", {}}});
  master_.pump();
  EXPECT_EQ(master_.count<events::RpcReceived>(), 1u);
}

class NetRoomServerRateTest : public NetRoomServerTest {
 protected:
  NetRoomServerRateTest() : NetRoomServerTest(ServerSettings{.maxMessagesPerSecond = 5}) {}
};

TEST_F(NetRoomServerRateTest, MessagesOverTheRateAreDroppedButLeavingNeverIs) {
  ASSERT_NO_FATAL_FAILURE(meetInARoom());  // 2 of the peer's 5 spent: hello and join
  std::vector<Message> burst(10, RemoteCall{object_, RpcTarget::Others, "Ping", {}});
  raw_.send(burst);
  master_.pump();
  EXPECT_EQ(master_.count<events::RpcReceived>(), 3u);
  EXPECT_EQ(dropped(DropReason::RateLimited), 7u);

  network_.setTime(1.0);  // a second later the bucket is full again
  raw_.send(burst);
  master_.pump();
  EXPECT_EQ(master_.count<events::RpcReceived>(), 8u);

  raw_.send({LeaveRoom{}});
  master_.pump();
  EXPECT_EQ(master_.count<events::PlayerLeft>(), 1u);
}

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
  EXPECT_NE(b.all<events::CreateRoomFailed>()[0].reason.find("1 rooms"), std::string::npos);
}

}  // namespace
}  // namespace engine::net
