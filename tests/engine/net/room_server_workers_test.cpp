// Two workers of one room server, their mail to each other held until the test delivers it, so
// that a client whose room is on the other worker meets every order the threads can give.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "engine/net/protocol/codec.h"
#include "engine/net/server/lobby.h"
#include "engine/net/server/room_server.h"

namespace engine::net {
namespace {

class NetRoomServerWorkersTest : public ::testing::Test, public ServerLink, public WorkerLink {
 protected:
  void send(ClientId client, const Message& message) override { received_[client].push_back(message); }
  void disconnect(ClientId, DisconnectCause) override {}
  void toWorker(size_t worker, RoomRequest request) override { mail_.emplace_back(worker, std::move(request)); }
  void toWorker(size_t worker, ClientNotice notice) override { mail_.emplace_back(worker, notice); }

  // Delivers the mail, oldest first, until none is left; what it makes is delivered too.
  void deliverMail() {
    while (!mail_.empty()) {
      auto [worker, mail] = std::move(mail_.front());
      mail_.pop_front();
      if (auto* request = std::get_if<RoomRequest>(&mail))
        workers_[worker]->onRequest(std::move(*request));
      else
        workers_[worker]->onNotice(std::get<ClientNotice>(mail), 0);
    }
  }
  void packet(size_t worker, ClientId client, const std::vector<Message>& messages) {
    Bytes bytes;
    for (const Message& m : messages) ASSERT_TRUE(encodeMessage(m, bytes));
    workers_[worker]->onPacket(client, bytes, 0);
  }
  void hello(size_t worker, ClientId client, const std::string& nickname) {
    workers_[worker]->onConnected(client, 0);
    packet(worker, client, {Hello{kProtocolVersion, "1", nickname}});
  }
  // The kinds of message a client received, in order.
  std::vector<size_t> kinds(ClientId client) {
    std::vector<size_t> out;
    for (const Message& m : received_[client]) out.push_back(m.index());
    return out;
  }
  template <class T>
  static size_t kind() {
    return Message(T{}).index();
  }

  static ServerSettings settings() {
    ServerSettings s;
    s.maxClients = 6;
    s.reservedClients = 2;
    return s;
  }

  ServerSettings settings_ = settings();
  Lobby lobby_{settings_, 2};
  std::unique_ptr<RoomServer> workers_[2] = {
      std::make_unique<RoomServer>(settings_, *this, lobby_, 0, *this),
      std::make_unique<RoomServer>(settings_, *this, lobby_, 1, *this)};
  std::deque<std::pair<size_t, std::variant<RoomRequest, ClientNotice>>> mail_;
  std::map<ClientId, std::vector<Message>> received_;
};

TEST_F(NetRoomServerWorkersTest, AClientWhoseRoomIsElsewhereGetsItsAnswersInTheOrderItAsked) {
  constexpr ClientId host = 2, guest = 3;
  hello(0, host, "host");
  packet(0, host, {CreateRoom{}});
  hello(1, guest, "guest");
  // Join, call, leave and join again in one packet: each step waits for the room's worker.
  packet(1, guest, {JoinRandomRoom{}, RemoteCall{5, RpcTarget::Others, "Ping", {}}, LeaveRoom{}, JoinRandomRoom{}});
  EXPECT_EQ(kinds(guest), (std::vector<size_t>{kind<Welcome>()}));
  deliverMail();
  EXPECT_EQ(kinds(guest), (std::vector<size_t>{kind<Welcome>(), kind<JoinedRoom>(), kind<LeftRoom>(), kind<JoinedRoom>()}));
  EXPECT_EQ(kinds(host), (std::vector<size_t>{kind<Welcome>(), kind<JoinedRoom>(), kind<PlayerEntered>(),
                                               kind<RelayedCall>(), kind<PlayerLeft>(), kind<PlayerEntered>()}));
  EXPECT_EQ(workers_[0]->playerCount(), 2u);
  EXPECT_EQ(workers_[1]->clientCount(), 1u);
  EXPECT_EQ(workers_[1]->roomCount(), 0u);
}

TEST_F(NetRoomServerWorkersTest, ARoomWhoseLastPlayerLeavesWhileASeatIsOnItsWayStaysForTheNewcomer) {
  constexpr ClientId host = 2, guest = 3, third = 4;
  hello(0, host, "host");
  packet(0, host, {CreateRoom{}});
  hello(1, guest, "guest");
  packet(1, guest, {JoinRandomRoom{}});  // the seat is taken; the join waits in the mail
  packet(0, host, {LeaveRoom{}});
  EXPECT_EQ(workers_[0]->roomCount(), 1u);
  deliverMail();
  const auto* joined = std::get_if<JoinedRoom>(&received_[guest].back());
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->masterActor, joined->localActor);  // alone in it, so its master
  // The room is full for nobody now: a third client finds it; once both leave it is gone.
  hello(1, third, "third");
  packet(1, third, {JoinRandomRoom{}});
  deliverMail();
  EXPECT_TRUE(std::holds_alternative<JoinedRoom>(received_[third].back()));
  packet(1, guest, {LeaveRoom{}});
  workers_[1]->onDisconnected(third);
  deliverMail();
  EXPECT_EQ(workers_[0]->roomCount(), 0u);
  EXPECT_EQ(workers_[1]->clientCount(), 1u);
  EXPECT_FALSE(lobby_.takeRandomSeat(0, 0));
}

// A random seat on the seeker's own worker keeps the room's traffic on one thread; a room that
// has waited a while is taken first by anybody.
TEST(NetLobby, ARandomSeatIsOnTheSeekersWorkerUnlessAnOlderRoomHasWaitedLong) {
  Lobby lobby(ServerSettings{}, 3);
  const double wait = Lobby::kOwnWorkerFirstSeconds;
  const uint64_t onZero = *lobby.createRoom(0, {}, 0);
  const uint64_t onOne = *lobby.createRoom(1, {}, 0.1);
  const uint64_t alsoOnOne = *lobby.createRoom(1, {}, 0.2);
  struct Case {
    size_t worker;
    double now;
    uint64_t room;
  };
  // Seats taken one after the other; each room holds two, so each is found once.
  const Case cases[] = {
      {1, 0.5, onOne},            // its own worker's oldest, though another is older
      {2, 0.5, onZero},           // nothing on its own worker: the oldest of all
      {0, 0.6, alsoOnOne},        // nothing left on its own worker
  };
  for (const Case& c : cases) {
    const std::optional<Lobby::Seat> seat = lobby.takeRandomSeat(c.worker, c.now);
    ASSERT_TRUE(seat) << c.worker;
    EXPECT_EQ(seat->room, c.room) << "a seeker on worker " << c.worker;
  }
  EXPECT_FALSE(lobby.takeRandomSeat(1, 0.7));

  // A seat given up makes its room findable again, and its wait starts anew.
  EXPECT_EQ(lobby.releaseSeat(onZero, 2), 1u);
  const uint64_t later = *lobby.createRoom(2, {}, 2.5);
  EXPECT_EQ(lobby.takeRandomSeat(2, 2 + wait / 2)->room, later);
  EXPECT_EQ(lobby.releaseSeat(later, 3), 1u);
  EXPECT_EQ(lobby.takeRandomSeat(2, 2 + wait + 0.1)->room, onZero) << "the room waiting longest first";
  EXPECT_EQ(lobby.takeRandomSeat(2, 3.1)->room, later);
}

TEST_F(NetRoomServerWorkersTest, TheReserveIsKeptOverEveryWorkerAndNoMoreGiveWayThanNeeded) {
  // Six slots, two kept for clients on their way to a room: of six waiting, two must give way,
  // though each worker alone holds fewer than its share would allow.
  for (ClientId id = 2; id < 8; ++id) hello(id % 2, id, "waiting");
  const double pastGrace = settings_.reserveGraceSeconds + 1;
  workers_[0]->tick(pastGrace);
  workers_[1]->tick(pastGrace);
  size_t refused = 0;
  for (ClientId id = 2; id < 8; ++id)
    refused += !received_[id].empty() && std::holds_alternative<Refused>(received_[id].back());
  EXPECT_EQ(refused, 2u);
  EXPECT_EQ(workers_[0]->clientCount() + workers_[1]->clientCount(), 4u);
  // The slots they held are free again: two newcomers are admitted, a third is not.
  for (ClientId id = 8; id < 11; ++id) hello(0, id, "new");
  EXPECT_TRUE(std::holds_alternative<Welcome>(received_[8].back()));
  EXPECT_TRUE(std::holds_alternative<Welcome>(received_[9].back()));
  EXPECT_TRUE(std::holds_alternative<Refused>(received_[10].front()));
}

}  // namespace
}  // namespace engine::net
