// The room server as a process of its own, with clients over ENet on loopback.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <map>
#include <regex>
#include <sstream>
#include <random>

#include "engine/net/enet_client_transport.h"
#include "engine/net/stream.h"
#include "net_test_device.h"
#include "forged_connects.h"
#include "raw_enet_peer.h"
#include "server_process.h"

namespace battlements::testing {
namespace {

using engine::net::testing::TestDevice;
namespace events = engine::net::events;

// Starts the real server binary as a child process and drives it over loopback, with full clients
// pumped by hand and with raw ENet peers that exchange message structs directly. A fixture's
// start() launches the server and takes its port from the log; devices then connect to that port,
// and pumpUntil() alternates between pumping them and testing a condition. Waiting on a condition
// matters because what one side sends reaches the others only some time later. The server's exit
// code and log show what clients can't see, and the log is read after stop() where it must be
// complete. The command-line tests use no fixture and start their processes themselves.
double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A server for a fixture's tests, run with the test's number of workers (its parameter), on a
// free port, reading the tests' own scenes.
class ServedTest : public ::testing::TestWithParam<int> {
 protected:
  // A gtest ASSERT only returns from the function it stands in, so a server that never listens
  // ends start() but not its caller. Callers therefore wrap it in ASSERT_NO_FATAL_FAILURE. A
  // missing port becomes 0 here, which is what the assertion catches, and the log is printed as
  // the reason.
  void start(uint32_t peerTimeoutMs, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"--port", "0", "--peer-timeout-ms", std::to_string(peerTimeoutMs),
                                  "--stats-interval", "0", "--assets", testAssets(),
                                  "--workers", std::to_string(GetParam())};
    args.insert(args.end(), extra.begin(), extra.end());
    server_ = std::make_unique<ServerProcess>(args);
    port_ = server_->waitUntilListening().value_or(0);
    ASSERT_NE(port_, 0) << server_->log();
  }

  // Owns the process: destroying it kills a server that still runs and deletes its log, so a test
  // need not stop the server unless it wants the exit code or the finished log.
  std::unique_ptr<ServerProcess> server_;
  uint16_t port_ = 0;
};

// Gives test names such as "1Worker" and "4Workers"; gtest accepts only letters, digits and
// underscores here.
std::string workersName(const ::testing::TestParamInfo<int>& info) {
  return std::to_string(info.param) + (info.param == 1 ? "Worker" : "Workers");
}

// Adds full clients to a server with a peer timeout of one second. Members of a derived class are
// destroyed before those of its base, so the devices go while the server process still exists.
class NetServerProcessTest : public ServedTest {
 protected:
  // Reads extraArgs_, so a derived fixture has to fill it in its constructor; anything set in a
  // test body comes after the server was started.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(start(1000, extraArgs_)); }

  TestDevice& device(const std::string& nickname) {
    // Each device is held through a pointer, so the returned reference stays valid when the vector
    // grows. It dangles once devices_ is cleared.
    devices_.push_back(std::make_unique<TestDevice>(
        enetTransportTo(ServerEndpoint{"127.0.0.1", port_}, kTimeoutMs), nickname));
    return *devices_.back();
  }
  // Pumps every device until `done` holds; false after five seconds.
  template <class Done>
  bool pumpUntil(Done done, double seconds = 5) {
    const double until = secondsNow() + seconds;
    while (secondsNow() < until) {
      // Pumps all devices, not just the one being waited for, because a device left unpumped for
      // long could run into the one-second timeout. The condition is tested after the pump, so it
      // sees what has just arrived.
      for (auto& d : devices_) d->pump(secondsNow());
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  TestDevice& inRoom(const std::string& nickname) {
    TestDevice& d = device(nickname);
    d.matchmake();
    // An EXPECT, since a function returning a reference can't use ASSERT. After a failure the test
    // carries on with a device that is in no room.
    EXPECT_TRUE(pumpUntil([&] { return d.client.inRoom(); })) << nickname;
    return d;
  }
  NetworkId create(TestDevice& d, const std::string& name) {
    // A refused creation gives 0 instead of failing here. The position is fixed so that a test can
    // compare what another client received with (1, 2, 3).
    return d.client.createObject(name, NetVec3{1, 2, 3}, NetQuat{}).value_or(0);
  }

  // The clients' own timeout, equal to the one SetUp() gives the server, so either side notices
  // the loss of the other after about the same time.
  static constexpr uint32_t kTimeoutMs = 1000;
  std::vector<std::string> extraArgs_;
  std::vector<std::unique_ptr<TestDevice>> devices_;
};

// Rooms seat two: A finds none and gets a new one with a count of 1, B fills it with a count of 2,
// and C must start another. The order is certain because inRoom() returns only once the device is
// seated.
TEST_P(NetServerProcessTest, FirstCreatesSecondJoinsThirdLandsInANewRoom) {
  TestDevice& a = inRoom("A");
  TestDevice& b = inRoom("B");
  TestDevice& c = inRoom("C");
  EXPECT_EQ(a.all<events::JoinedRoom>().at(0).playerCount, 1u);
  EXPECT_EQ(b.all<events::JoinedRoom>().at(0).playerCount, 2u);
  EXPECT_EQ(b.client.roomName(), a.client.roomName());
  EXPECT_EQ(c.all<events::JoinedRoom>().at(0).playerCount, 1u);
  EXPECT_NE(c.client.roomName(), a.client.roomName());
  // B being seated does not mean that A has heard of it yet, so the event needs a wait of its own.
  ASSERT_TRUE(pumpUntil([&] { return a.count<events::PlayerEntered>() == 1; }));
  EXPECT_EQ(a.all<events::PlayerEntered>()[0].player.nickname, "B");
}

// A load of many clients on one thread waits on their sockets rather than polling each.
TEST_P(NetServerProcessTest, AClientWaitingOnlyOnItsSocketGetsToARoom) {
  TestDevice& d = device("A");
  EXPECT_EQ(d.client.descriptor(), -1);
  d.matchmake();
  // The descriptor is read after matchmake() because there is no socket before it. The first poll
  // also comes before any pump, so matchmake() itself must already have sent something the server
  // answers.
  pollfd wait{d.client.descriptor(), POLLIN, 0};
  ASSERT_GE(wait.fd, 0);
  int timedOut = 0;
  for (int step = 0; step < 20 && !d.client.inRoom(); ++step) {
    // poll() returns 0 only on a timeout, so this counts the waits of two seconds that nothing
    // ended. The pump runs either way and the client might still reach the room late, which is why
    // the count is checked separately from inRoom().
    timedOut += poll(&wait, 1, 2000) == 0;
    d.pump(secondsNow());
  }
  EXPECT_TRUE(d.client.inRoom());
  EXPECT_EQ(timedOut, 0) << "every answer of the server made the socket readable";
  d.client.disconnect();
  ASSERT_TRUE(pumpUntil([&] { return d.count<events::Disconnected>() == 1; }));
  EXPECT_EQ(d.client.descriptor(), -1);
}

TEST_P(NetServerProcessTest, TwoJoiningAtOnceNeverMakeThree) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Destroys the clients of the previous attempt, and with them every reference taken from
    // device() or inRoom(); the new ones are fetched below.
    devices_.clear();
    TestDevice& host = inRoom("host");
    TestDevice& b = device("b");
    TestDevice& c = device("c");
    b.client.connect("1");
    c.client.connect("1");
    // Both are connected before either asks, so the two requests leave back to back and compete
    // for the single free seat. With connection setup in between, one could simply come first.
    ASSERT_TRUE(pumpUntil([&] { return b.client.isConnected() && c.client.isConnected(); }));
    b.client.joinRandomRoom();
    c.client.joinRandomRoom();
    // Waits for two answers of either kind before judging. Checking after the first would miss a
    // second join that overfills the room.
    ASSERT_TRUE(pumpUntil([&] {
      return b.count<events::JoinedRoom>() + b.count<events::RandomJoinFailed>() +
                 c.count<events::JoinedRoom>() + c.count<events::RandomJoinFailed>() == 2;
    }));
    EXPECT_EQ(b.count<events::JoinedRoom>() + c.count<events::JoinedRoom>(), 1u) << "attempt " << attempt;
    EXPECT_EQ(b.count<events::RandomJoinFailed>() + c.count<events::RandomJoinFailed>(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return host.count<events::PlayerEntered>() == 1; }));
    EXPECT_EQ(host.client.players().size(), 2u);
  }
}

// Many devices of one address matching at once, spread by the system over the workers.
class NetServerLobbyTest : public NetServerProcessTest {
 protected:
  // All 48 devices of the test below come from one address, so both caps per address are raised
  // well above that. It is done in the constructor because SetUp() starts the server with these
  // arguments.
  NetServerLobbyTest() { extraArgs_ = {"--max-clients-per-address", "100", "--max-connects-per-address", "1000"}; }

  // Every one of `seekers` asks for a random seat at once; those seated.
  std::vector<TestDevice*> seekSeats(const std::vector<TestDevice*>& seekers) {
    // Events pile up over the rounds, so the number of answers each seeker already had is noted
    // before it asks again. One turned down twice starts at 2 and counts as answered when it
    // reaches 3.
    std::vector<size_t> answers;
    for (TestDevice* d : seekers) {
      answers.push_back(d->count<events::JoinedRoom>() + d->count<events::RandomJoinFailed>());
      d->client.joinRandomRoom();
    }
    EXPECT_TRUE(pumpUntil([&] {
      for (size_t i = 0; i < seekers.size(); ++i)
        if (seekers[i]->count<events::JoinedRoom>() + seekers[i]->count<events::RandomJoinFailed>() == answers[i])
          return false;
      return true;
    }));
    std::vector<TestDevice*> seated;
    for (TestDevice* d : seekers)
      if (d->client.inRoom()) seated.push_back(d);
    // May be empty, when every seat was already taken. The result is a vector of its own, so
    // callers can change the list they passed in while walking through it.
    return seated;
  }
  // Room name -> devices in it.
  std::map<std::string, std::vector<TestDevice*>> rooms() const {
    // Built from what each client believes about itself, so a room nobody is in doesn't appear and
    // a seat counted twice by the server would show as a third entry.
    std::map<std::string, std::vector<TestDevice*>> byName;
    for (const auto& d : devices_)
      if (d->client.inRoom()) byName[d->client.roomName()].push_back(d.get());
    return byName;
  }
};

// Twelve creators leave twelve free seats for 36 seekers, so exactly 24 must stay outside. The
// test then checks that pairs can talk, frees six seats and lets the 24 compete for those.
TEST_P(NetServerLobbyTest, ManyMatchingAtOnceNeverOverfillARoomAndEveryPairPlaysAcrossWorkers) {
  constexpr size_t kRooms = 12;
  constexpr size_t kSeekers = 36;
  std::vector<TestDevice*> creators, seekers;
  for (size_t i = 0; i < kRooms; ++i) creators.push_back(&device("c" + std::to_string(i)));
  for (size_t i = 0; i < kSeekers; ++i) seekers.push_back(&device("s" + std::to_string(i)));
  for (auto& d : devices_) d->client.connect("1");
  ASSERT_TRUE(pumpUntil([&] {
    return std::all_of(devices_.begin(), devices_.end(), [](const auto& d) { return d->client.isConnected(); });
  }));

  // The rooms are made while the seekers already look for seats; those who find none look again
  // until every seat is taken.
  for (TestDevice* c : creators) c->client.createRoom();
  std::vector<TestDevice*> waiting = seekers;
  // Stops when 24 seekers are left, since 36 - 12 seats can't go lower unless a room is
  // overfilled. The limit of 50 rounds ends the loop if some seat is never given out; the
  // assertion on waiting.size() then fails.
  for (int round = 0; round < 50 && waiting.size() > kSeekers - kRooms; ++round)
    for (TestDevice* d : seekSeats(waiting)) std::erase(waiting, d);
  for (TestDevice* d : seekSeats(waiting)) std::erase(waiting, d);  // once more, once all are full
  ASSERT_EQ(rooms().size(), kRooms);
  ASSERT_EQ(waiting.size(), kSeekers - kRooms);
  for (const auto& [name, in] : rooms()) EXPECT_EQ(in.size(), 2u) << name;

  // Each pair sees the other and hears it, whichever workers their connections are on.
  std::vector<NetworkId> castles;
  for (TestDevice* c : creators) castles.push_back(create(*c, "Castle"));
  // Waits until both members of every pair see two players and at least one object. The call below
  // takes the first object of the seeker, which would be invalid on an empty collection.
  ASSERT_TRUE(pumpUntil([&] {
    for (const auto& [name, in] : rooms())
      for (TestDevice* d : in)
        if (d->client.players().size() != 2 || d->client.objects().empty()) return false;
    return true;
  }));
  for (const auto& [name, in] : rooms()) {
    // The creator is its room's master, so the member that isn't master is the seeker. Its call to
    // Others can reach only the creator, which makes one received call per creator the exact
    // expectation.
    TestDevice* seeker = in[0]->client.isMasterClient() ? in[1] : in[0];
    ASSERT_TRUE(seeker->client.call(seeker->client.objects().begin()->first, RpcTarget::Others, "Ping"));
  }
  ASSERT_TRUE(pumpUntil([&] {
    return std::all_of(creators.begin(), creators.end(), [](TestDevice* c) { return c->count<events::RpcReceived>() == 1; });
  }));

  // A seat given up goes to exactly one of the many who ask for it at once.
  std::vector<TestDevice*> leavers;
  // Takes the seeker from each of the first six rooms in name order. The creators stay, so these
  // rooms survive with one seat free.
  for (const auto& [name, in] : rooms())
    if (leavers.size() < kRooms / 2) leavers.push_back(in[0]->client.isMasterClient() ? in[1] : in[0]);
  for (TestDevice* d : leavers) d->client.leaveRoom();
  ASSERT_TRUE(pumpUntil([&] {
    return std::all_of(leavers.begin(), leavers.end(), [](TestDevice* d) { return d->count<events::LeftRoom>() == 1; });
  }));
  // The leavers' own events aren't enough: the creators must have been told too, in total six
  // times, before the waiting seekers ask. By then the server has acted on each departure.
  ASSERT_TRUE(pumpUntil([&] {
    size_t left = 0;
    for (TestDevice* c : creators) left += c->count<events::PlayerLeft>();
    return left == leavers.size();
  }));
  // The leavers don't ask again, so the six seats go to six of the 24 who were turned down before.
  const std::vector<TestDevice*> reseated = seekSeats(waiting);
  EXPECT_EQ(reseated.size(), leavers.size());
  EXPECT_EQ(rooms().size(), kRooms);
  for (const auto& [name, in] : rooms()) EXPECT_EQ(in.size(), 2u) << name;
  // Their rooms' creators never left, so taking a free seat must not make the newcomer master.
  for (TestDevice* d : reseated) EXPECT_FALSE(d->client.isMasterClient());
}

TEST_P(NetServerProcessTest, ALateJoinerReceivesEarlierCreationsButNoCall) {
  TestDevice& a = inRoom("A");
  const NetworkId castle = create(a, "Castle");
  const NetworkId removed = create(a, "Effect");
  ASSERT_TRUE(a.client.call(castle, RpcTarget::All, "StartGame"));
  ASSERT_TRUE(a.client.destroyObject(removed));
  // A is among the receivers of its own call to All. Waiting for that delivery puts the call
  // before B's join, so a call seen by B would have to be a replay.
  ASSERT_TRUE(pumpUntil([&] { return a.count<events::RpcReceived>() == 1; }));
  TestDevice& b = inRoom("B");
  ASSERT_TRUE(pumpUntil([&] { return b.count<events::ObjectCreated>() == 1; }));
  EXPECT_EQ(b.all<events::ObjectCreated>()[0].object.id, castle);
  EXPECT_EQ(b.all<events::ObjectCreated>()[0].object.position, (NetVec3{1, 2, 3}));
  EXPECT_EQ(b.count<events::RpcReceived>(), 0u);
  EXPECT_EQ(b.client.findObject(removed), nullptr);
}

TEST_P(NetServerProcessTest, RemoteCallTargets) {
  TestDevice& master = inRoom("M");
  TestDevice& other = inRoom("O");
  // The castle belongs to the player who is not master, which keeps the two roles apart: a call to
  // MasterClient has to follow the master of the room and not the owner of the object.
  const NetworkId castle = create(other, "Castle");
  ASSERT_TRUE(pumpUntil([&] { return master.client.findObject(castle) != nullptr; }));
  const struct {
    TestDevice* sender;
    RpcTarget target;
    // How many times each of the two must receive the call. For example, Others sent by the second
    // player gives 1 and 0, because the sender is left out.
    size_t atMaster, atOther;
  } cases[] = {
      {&master, RpcTarget::All, 1, 1},          {&other, RpcTarget::Others, 1, 0},
      {&other, RpcTarget::MasterClient, 1, 0},  {&master, RpcTarget::MasterClient, 1, 0},
      {&master, RpcTarget::Others, 0, 1},
  };
  for (const auto& c : cases) {
    // Each case starts from empty event lists, so the markers and probes of earlier cases can't
    // satisfy its counts.
    master.events.clear();
    other.events.clear();
    // A marker call to all after it: once both saw the marker, the call under test has arrived
    // wherever it was going, since one sender's traffic keeps its order.
    ASSERT_TRUE(c.sender->client.call(castle, c.target, "Probe", {int32_t{7}}));
    ASSERT_TRUE(c.sender->client.call(castle, RpcTarget::All, "Marker"));
    auto calls = [](const TestDevice& d, const std::string& name) {
      size_t n = 0;
      for (const auto& rpc : d.all<events::RpcReceived>()) n += rpc.method == name;
      return n;
    };
    ASSERT_TRUE(pumpUntil([&] { return calls(master, "Marker") == 1 && calls(other, "Marker") == 1; }));
    EXPECT_EQ(calls(master, "Probe"), c.atMaster) << static_cast<int>(c.target);
    EXPECT_EQ(calls(other, "Probe"), c.atOther) << static_cast<int>(c.target);
  }
}

TEST_P(NetServerProcessTest, AStreamValueOfTheWrongTypeStopsTheReading) {
  TestDevice& a = inRoom("A");
  TestDevice& b = inRoom("B");
  const NetworkId unit = create(a, "Knight");
  // A float, an integer and a vector, read back as a float and then a vector. The second read
  // meets the integer and must fail without skipping ahead to the vector that would fit.
  ASSERT_TRUE(a.client.writeStream(unit, {40.0f, int32_t{1}, NetVec3{}}));
  ASSERT_TRUE(pumpUntil([&] { return b.count<events::StreamReceived>() == 1; }));
  StreamReader in(b.all<events::StreamReceived>()[0].values);
  float health = 0;
  NetVec3 position;
  EXPECT_TRUE(in.read(health));
  EXPECT_FALSE(in.read(position));
  EXPECT_EQ(health, 40.0f);
  // Only the successful read counts; the value that didn't match is not consumed.
  EXPECT_EQ(in.valuesRead(), 1u);
}

TEST_P(NetServerProcessTest, LeavingCleansUpObjectsOnBothSides) {
  TestDevice& a = inRoom("A");
  TestDevice& b = inRoom("B");
  const NetworkId aCastle = create(a, "Castle");
  const NetworkId bCastle = create(b, "Castle");
  // Both sides must hold both castles first, or the counts of destroyed objects below would depend
  // on timing.
  ASSERT_TRUE(pumpUntil([&] { return a.client.objects().size() == 2 && b.client.objects().size() == 2; }));
  a.client.leaveRoom();
  ASSERT_TRUE(pumpUntil([&] { return a.count<events::LeftRoom>() == 1 && b.count<events::PlayerLeft>() == 1; }));
  EXPECT_TRUE(a.client.objects().empty());
  // Leaving clears the whole room on A's side, its own castle and B's. On B's side only A's castle
  // goes, and B takes over as master.
  EXPECT_EQ(a.count<events::ObjectDestroyed>(), 2u);
  EXPECT_EQ(b.client.findObject(aCastle), nullptr);
  EXPECT_NE(b.client.findObject(bCastle), nullptr);
  EXPECT_TRUE(b.client.isMasterClient());
}

TEST_P(NetServerProcessTest, APeerThatVanishesIsNoticedAndItsObjectsGo) {
  TestDevice& a = inRoom("A");
  RawEnetPeer ghost(port_);
  ghost.send({Hello{kProtocolVersion, "1", "ghost"}, JoinRandomRoom{}});
  const std::optional<JoinedRoom> joined = ghost.waitFor<JoinedRoom>();
  ASSERT_TRUE(joined);
  // A client builds its object ids from its actor number and an index, so the raw peer has to
  // learn its actor number from JoinedRoom before it can create anything.
  const NetworkId ghostUnit = makeNetworkId(joined->localActor, 1);
  ghost.send({CreateObject{ghostUnit, "Knight", {}, {}, 0}});
  ASSERT_TRUE(pumpUntil([&] { return a.client.findObject(ghostUnit) != nullptr; }));

  const double vanished = secondsNow();
  ghost.vanish();
  ASSERT_TRUE(pumpUntil([&] { return a.count<events::PlayerLeft>() == 1; }));
  // pumpUntil() would accept up to five seconds, so the tighter bound on how soon the loss is
  // noticed is checked here.
  EXPECT_LT(secondsNow() - vanished, 3.0);  // a peer timeout of one second, and ENet's rounding
  EXPECT_EQ(a.client.findObject(ghostUnit), nullptr);
  // A created nothing, so the single destroyed object is the ghost's.
  EXPECT_EQ(a.count<events::ObjectDestroyed>(), 1u);
}

TEST_P(NetServerProcessTest, DevicesThatLoseTheServerCleanUpByThemselves) {
  TestDevice& a = inRoom("A");
  TestDevice& b = inRoom("B");
  create(a, "Castle");
  create(b, "Castle");
  ASSERT_TRUE(pumpUntil([&] { return a.client.objects().size() == 2 && b.client.objects().size() == 2; }));
  // A stopped process keeps its socket open, so the clients meet plain silence and get no notice
  // of any kind. Whatever they clean up, they do on their own timeout.
  server_->signal(SIGSTOP);  // the server stops answering
  // The result is kept and asserted only after SIGCONT, so that the server is resumed whether or
  // not the clients noticed in time.
  const bool noticed = pumpUntil([&] {
    return a.count<events::Disconnected>() == 1 && b.count<events::Disconnected>() == 1;
  });
  server_->signal(SIGCONT);
  ASSERT_TRUE(noticed);
  for (TestDevice* d : {&a, &b}) {
    EXPECT_EQ(d->all<events::Disconnected>()[0].cause, DisconnectCause::ConnectionLost);
    EXPECT_EQ(d->count<events::ObjectDestroyed>(), 2u);
    EXPECT_EQ(d->count<events::LeftRoom>(), 1u);
    EXPECT_TRUE(d->client.objects().empty());
  }
}

TEST_P(NetServerProcessTest, AnotherVersionIsRefusedWithItsReason) {
  TestDevice& a = device("A");
  // Two different versions are tried: the game's here, and the network protocol's below with a
  // game version that the server does accept. Both end in the same cause.
  a.matchmake("2");
  ASSERT_TRUE(pumpUntil([&] { return a.count<events::Disconnected>() == 1; }));
  const auto d = a.all<events::Disconnected>()[0];
  EXPECT_EQ(d.cause, DisconnectCause::VersionMismatch);
  EXPECT_NE(d.reason.find("\"2\""), std::string::npos) << d.reason;

  RawEnetPeer old(port_);
  old.send({Hello{kProtocolVersion + 1, "1", ""}});
  const std::optional<Refused> refused = old.waitFor<Refused>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->cause, DisconnectCause::VersionMismatch);
}

TEST_P(NetServerProcessTest, WritingAnothersStreamOrRemovingAnothersObjectIsRefusedAndTheRoomGoesOn) {
  TestDevice& a = inRoom("A");
  const NetworkId castle = create(a, "Castle");
  // Nothing pumps A while the raw peer waits below, so the creation gets its chance to go out
  // here. The raw peer needs the castle to be in the room when it joins.
  a.pump(secondsNow());
  RawEnetPeer rogue(port_);
  rogue.send({Hello{kProtocolVersion, "1", "rogue"}, JoinRandomRoom{}});
  ASSERT_TRUE(rogue.waitFor<JoinedRoom>());
  ASSERT_TRUE(rogue.waitFor<CreateObject>());  // the castle, replayed
  // A call on another player's object is allowed, and it is sent last on purpose. One sender's
  // messages keep their order, so once A has the call, the stream write and the removal before it
  // have been dealt with, and their counts of zero are final.
  rogue.send({StreamState{castle, {0.0f}}, DestroyObject{castle},
              RemoteCall{castle, RpcTarget::MasterClient, "ClientSpawn", {NetVec3{}, int32_t{0}}}});
  ASSERT_TRUE(pumpUntil([&] { return a.count<events::RpcReceived>() == 1; }));
  EXPECT_EQ(a.count<events::StreamReceived>(), 0u);
  EXPECT_EQ(a.count<events::ObjectDestroyed>(), 0u);
  EXPECT_NE(a.client.findObject(castle), nullptr);
  EXPECT_EQ(server_->stop(SIGTERM), 0);
  EXPECT_NE(server_->log().find("not the owner 2"), std::string::npos) << server_->log();
}

TEST_P(NetServerProcessTest, MalformedPacketsNeverTakeTheServerDown) {
  {
    RawEnetPeer noisy(port_);
    noisy.send({Hello{kProtocolVersion, "1", "noisy"}});
    ASSERT_TRUE(noisy.waitFor<Welcome>());
    // The fixed seed makes each run send the same 300 packets. Their lengths run from 1 to 200
    // bytes, since the remainder is at most 199, so none is empty.
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
      Bytes junk(1 + rng() % 200);
      for (uint8_t& byte : junk) byte = static_cast<uint8_t>(rng());
      noisy.sendBytes(junk);
    }
    // No room exists yet, so a failed join is the right answer, and getting one shows that this
    // very connection still works.
    noisy.send({JoinRandomRoom{}});
    ASSERT_TRUE(noisy.waitFor<RandomJoinFailed>());  // still served after the noise
  }
  TestDevice& a = inRoom("A");
  EXPECT_TRUE(a.client.inRoom());
  EXPECT_TRUE(server_->running());
}

TEST_P(NetServerProcessTest, StoppingTellsTheClients) {
  TestDevice& a = inRoom("A");
  // stop() blocks without pumping A, so the notice is read from A's socket only after the server
  // process has ended.
  EXPECT_EQ(server_->stop(SIGINT), 0);
  ASSERT_TRUE(pumpUntil([&] { return a.count<events::Disconnected>() == 1; }));
  EXPECT_EQ(a.all<events::Disconnected>()[0].cause, DisconnectCause::ServerShutdown);
  EXPECT_EQ(a.count<events::LeftRoom>(), 1u);
}

// The fields of the last statistics event in a log; empty if there is none.
std::map<std::string, std::string> lastStatsEvent(const std::string& log) {
  // Searches from the end for the newest event. The spaces on both sides make it match a whole
  // field rather than the start of a longer one.
  const size_t at = log.rfind(" event=stats ");
  if (at == std::string::npos) return {};
  // Cuts out the line around the match. On the first line of the log rfind() gives npos, and npos
  // + 1 wraps to 0: with the line's end at 80, the start is 0 and the length 80. For a last line
  // without a newline the length is huge, and substr() cuts it at the end of the text.
  std::istringstream line(log.substr(log.rfind('\n', at) + 1, log.find('\n', at) - log.rfind('\n', at) - 1));
  std::map<std::string, std::string> fields;
  // Splits at white space and then at the first equals sign, which suits numbers and single words;
  // a quoted value with spaces would keep only its first word.
  for (std::string pair; line >> pair;)
    if (const size_t eq = pair.find('='); eq != std::string::npos) fields[pair.substr(0, eq)] = pair.substr(eq + 1);
  return fields;
}

TEST_P(NetServerProcessTest, SigusrOneLogsTheStatisticsAsKeyValuesAndTheServerGoesOn) {
  TestDevice& a = inRoom("A");
  inRoom("B");
  inRoom("C");
  ASSERT_TRUE(pumpUntil([&] { return a.count<events::PlayerEntered>() == 1; }));
  for (int ask = 1; ask <= 2; ++ask) {
    // The log is searched from its present size on, so the second request can't be met by the
    // first one's event. Asking twice shows that the signal keeps working.
    const size_t before = server_->log().size();
    server_->signal(SIGUSR1);
    ASSERT_TRUE(pumpUntil([&] { return server_->log().find("event=stats", before) != std::string::npos; }))
        << server_->log();
  }
  const std::map<std::string, std::string> stats = lastStatsEvent(server_->log());
  EXPECT_EQ(stats.at("rooms"), "2");
  EXPECT_EQ(stats.at("players"), "3");
  EXPECT_EQ(stats.at("clients"), "3");
  EXPECT_EQ(stats.at("refused"), "0");
  EXPECT_GT(std::stoull(stats.at("messages")), 0u);
  EXPECT_GT(std::stoull(stats.at("rss_kb")), 100u);
  EXPECT_EQ(stats.at("level"), "info");
  EXPECT_TRUE(server_->running());
  // Every line of the log is key=value pairs, a client's nickname included.
  std::istringstream lines(server_->log());
  // The whole line has to match: time, level, then one or more pairs whose value is either free of
  // spaces or in quotes, with inner quotes escaped.
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(time=\S+ level=(info|warn|error)( [a-z_]+=(\S+|"([^"\\]|\\.)*"))+)")))
        << line;
}

TEST(NetServerCommandLine, HelpAndStopSignals) {
  ServerProcess help({"--help"});
  EXPECT_EQ(help.waitForExit(), 0);
  EXPECT_NE(help.log().find("Usage: battlements-server"), std::string::npos);
  for (int sig : {SIGINT, SIGTERM}) {
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.waitUntilListening()) << server.log();
    // A server killed by the signal would give 128 plus its number, 130 for SIGINT and 143 for
    // SIGTERM, so 0 means that it handled the signal and ended by itself.
    EXPECT_EQ(server.stop(sig), 0) << "signal " << sig << "\n" << server.log();
    EXPECT_NE(server.log().find("stopped"), std::string::npos);
  }
}

TEST(NetServerCommandLine, WrongArgumentsExitWithCode2AndSayWhy) {
  const struct {
    std::vector<std::string> args;
    // A part of the message that must appear in the log, so that a case fails when the server
    // exits for another reason than the argument it tests.
    const char* says;
  } cases[] = {
      {{"--frobnicate"}, "unknown option \"--frobnicate\""},
      {{"--port"}, "--port needs a value"},
      {{"--port", "70000"}, "--port takes a port from 0 to 65535"},
      {{"--port=12x"}, "--port takes"},
      {{"--max-clients", "0"}, "--max-clients takes"},
      {{"--max-clients", "5000"}, "--max-clients takes"},
      {{"--max-message-bytes", "10"}, "--max-message-bytes takes"},
      {{"--max-message-rate", "-3"}, "--max-message-rate takes"},
      {{"--peer-timeout-ms", "abc"}, "--peer-timeout-ms takes"},
      {{"--game-version", ""}, "--game-version takes"},
      {{"--max-clients-per-address", "0"}, "--max-clients-per-address takes"},
      {{"--max-connects-per-address", "1e9"}, "--max-connects-per-address takes"},
      {{"--idle-timeout", "forever"}, "--idle-timeout takes"},
      {{"--workers", "0"}, "--workers takes a number from 1 to 64"},
      {{"--workers", "65"}, "--workers takes a number from 1 to 64"},
      {{"--assets", ""}, "--assets takes"},
      {{"stray"}, "unknown option \"stray\""},
      {{"--config", "/nonexistent/battlements.conf"}, "cannot read the settings file"},
  };
  for (const auto& c : cases) {
    ServerProcess server(c.args);
    // Waits without a time limit, so a server that accepted one of these arguments would hold up
    // the test. Code 2 stands for bad arguments; a server that can't start with valid ones gives
    // 1.
    EXPECT_EQ(server.waitForExit(), 2) << c.says;
    EXPECT_NE(server.log().find(c.says), std::string::npos) << server.log();
  }
}

TEST(NetServerCommandLine, AnAddressInUseIsAnError) {
  // Workers share their port with one another, never with a second server.
  for (const auto& [firstWorkers, secondWorkers] : {std::pair{"1", "4"}, {"4", "1"}, {"4", "4"}}) {
    // This server must stay alive while the second one tries its port; both end with the loop
    // body, which frees the port before the next pair.
    ServerProcess first({"--port", "0", "--workers", firstWorkers});
    const std::optional<uint16_t> port = first.waitUntilListening();
    ASSERT_TRUE(port);
    ServerProcess second({"--port", std::to_string(*port), "--workers", secondWorkers});
    EXPECT_EQ(second.waitForExit(), 1) << firstWorkers << " then " << secondWorkers;
    EXPECT_NE(second.log().find("cannot listen"), std::string::npos) << second.log();
  }
  ServerProcess badAddress({"--port", "0", "--bind", "not-an-address"});
  EXPECT_EQ(badAddress.waitForExit(), 1);
  EXPECT_NE(badAddress.log().find("not an IPv4 address"), std::string::npos);
}


// A server for the tests of its limits: a long peer timeout, so that only the server's own rules
// close anybody, and small caps where a test needs them.
class NetServerLimitsTest : public ServedTest {
 protected:
  // Hides the base's start(). There is no SetUp() here, so each test calls this itself, with the
  // limits it wants.
  void start(const std::vector<std::string>& extra) { ServedTest::start(10000, extra); }
  // A raw peer in a room of its own (create) or the oldest open one; its actor number.
  ActorNumber enterRoom(RawEnetPeer& peer, bool create) {
    peer.send({Hello{kProtocolVersion, "1", create ? "writer" : "reader"},
               create ? Message{CreateRoom{}} : Message{JoinRandomRoom{}}});
    const std::optional<JoinedRoom> joined = peer.waitFor<JoinedRoom>();
    // Callers get 0 when no room was entered. The failure is recorded but doesn't stop them, so
    // tests check HasFailure() after using this.
    EXPECT_TRUE(joined);
    return joined ? joined->localActor : 0;
  }
  // A writer's room joined by a reader, and one object of the writer's that the reader has seen.
  NetworkId sharedObject(RawEnetPeer& writer, RawEnetPeer& reader) {
    // The writer is seated before the reader asks, so the reader's random join finds the writer's
    // room as the only open one.
    const ActorNumber actor = enterRoom(writer, true);
    enterRoom(reader, false);
    const NetworkId object = makeNetworkId(actor, 1);
    writer.send({CreateObject{object, "Castle", {}, {}, 0}});
    EXPECT_TRUE(reader.waitFor<CreateObject>());
    return object;
  }
  // Ten strings of 1,000 characters make about 10 KB. The marker comes last so that a test can
  // read it with values.back() and tell which messages arrived.
  static std::vector<NetValue> tenKilobytes(int32_t marker) {
    std::vector<NetValue> values;
    for (int i = 0; i < 10; ++i) values.emplace_back(std::in_place_type<std::string>, 1000, 'v');
    values.emplace_back(std::in_place_type<int32_t>, marker);
    return values;
  }
};

TEST_P(NetServerLimitsTest, AnAddressHoldsOnlyItsShareOfConnections) {
  ASSERT_NO_FATAL_FAILURE(start({"--max-clients-per-address", "3"}));
  std::vector<std::unique_ptr<RawEnetPeer>> peers;
  for (int i = 0; i < 3; ++i) {
    peers.push_back(std::make_unique<RawEnetPeer>(port_));
    peers.back()->send({Hello{kProtocolVersion, "1", "p"}});
    // Each peer is admitted before the next one connects, so it is certain which of them is over
    // the limit.
    ASSERT_TRUE(peers.back()->waitFor<Welcome>()) << i;
  }
  RawEnetPeer fourth(port_);
  // The fourth peer sends no Hello: the refusal has to come on connecting alone.
  const std::optional<Refused> refused = fourth.waitFor<Refused>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->cause, DisconnectCause::TooManyConnections);
  EXPECT_NE(refused->reason.find("3 connections"), std::string::npos) << refused->reason;
  // Another address is served as before.
  RawEnetPeer elsewhere(port_, "127.0.0.2");
  elsewhere.send({Hello{kProtocolVersion, "1", "e"}});
  EXPECT_TRUE(elsewhere.waitFor<Welcome>());
}

// A worker shows ENet only the slots near those in use; a burst of connects on one socket (and so
// one worker) gets its slots at once, and again after they were given back.
TEST_P(NetServerLimitsTest, ABurstOfConnectsOnOneWorkerAllGetSlotsAgainAndAgain) {
  constexpr size_t kBurst = 200;
  ASSERT_NO_FATAL_FAILURE(start({"--max-clients-per-address", "300", "--max-connects-per-address", "10000"}));
  ENetAddress server{};
  enet_address_set_host_ip(&server, "127.0.0.1");
  server.port = port_;
  for (int round = 0; round < 3; ++round) {
    // One host means one socket and one source port for all 200 connects, which keeps them on a
    // single worker. The cap of 300 per address leaves room for them.
    ENetHost* host = enet_host_create(nullptr, kBurst, 1, 0, 0);
    ASSERT_TRUE(host);
    std::vector<ENetPeer*> peers;
    for (size_t i = 0; i < kBurst; ++i) peers.push_back(enet_host_connect(host, &server, 1, 0));
    size_t connected = 0;
    // ENet resends a refused connect only after a second or more: slots found late show.
    const double until = secondsNow() + 3;
    while (connected < kBurst && secondsNow() < until) {
      ENetEvent event;
      if (enet_host_service(host, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) ++connected;
    }
    // Sends out what ENet still holds, such as the last acknowledgements of the handshakes, before
    // the connections are dropped.
    enet_host_flush(host);
    EXPECT_EQ(connected, kBurst) << "round " << round;
    // Tells the server at once and forgets the peer without waiting for an answer, so the host can
    // be destroyed right after.
    for (ENetPeer* p : peers) enet_peer_disconnect_now(p, 0);
    enet_host_destroy(host);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the slots go back, the window narrows
  }
}

TEST_P(NetServerLimitsTest, AClientConnectsDuringAFloodOfForgedConnects) {
  ASSERT_NO_FATAL_FAILURE(start({"--max-clients", "40"}));
  // The forged connects carry a different address from the player's, so limits counted per address
  // fall on the flood and not on the player.
  ForgedConnects forger("127.0.0.2", port_);
  ASSERT_TRUE(forger.ok());
  std::atomic<bool> flooding{true};
  std::thread flood([&] {
    // 2,000 a second for three seconds: without limits the 48 slots are gone in 25 ms.
    for (int i = 0; i < 6000 && flooding; ++i) {
      forger.sendOne();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  // Gives the flood a second's head start, about 2,000 connects, so the player arrives when
  // unprotected slots would be long gone.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  TestDevice player(enetTransportTo(ServerEndpoint{"127.0.0.1", port_}, 3000), "player");
  player.matchmake();
  const double until = secondsNow() + 3;
  while (!player.client.inRoom() && player.count<events::Disconnected>() == 0 && secondsNow() < until) {
    player.pump(secondsNow());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Must not be an ASSERT: returning before the join below would destroy a joinable thread, which
  // ends the whole test program.
  EXPECT_TRUE(player.client.inRoom());
  flooding = false;
  flood.join();
  EXPECT_EQ(server_->stop(SIGTERM), 0);
  EXPECT_NE(server_->log().find("connects over the rate"), std::string::npos) << server_->log();
}

TEST_P(NetServerLimitsTest, AReaderThatFallsBehindGetsTheLatestStatesAndEverythingElse) {
  ASSERT_NO_FATAL_FAILURE(start({}));
  RawEnetPeer writer(port_), reader(port_);
  const NetworkId object = sharedObject(writer, reader);
  ASSERT_FALSE(HasFailure());
  // The reader stops acknowledging while 2 MB of states of one object go by.
  for (int32_t i = 0; i < 200; ++i) writer.send({StreamState{object, tenKilobytes(i)}});
  writer.send({RemoteCall{object, RpcTarget::Others, "Done", {}}});
  // Only the time matters here: the writer is kept running for 1.5 seconds so its queue goes out,
  // while the reader is not serviced and falls behind.
  writer.collect<RemoteCall>(1.5);
  const std::vector<StreamState> states = reader.collect<StreamState>(3);
  ASSERT_FALSE(states.empty());
  // Fewer than 200 means that some states were replaced by newer ones. The markers must still rise
  // strictly, so nothing is repeated or reordered, and the last must be 199, the final state
  // written.
  EXPECT_LT(states.size(), 200u);
  for (size_t i = 1; i < states.size(); ++i)
    EXPECT_LT(std::get<int32_t>(states[i - 1].values.back()), std::get<int32_t>(states[i].values.back()));
  EXPECT_EQ(std::get<int32_t>(states.back().values.back()), 199);
  // The call was sent after all the states and must arrive even though many of those were skipped.
  EXPECT_TRUE(reader.waitFor<RelayedCall>(0.1));
  EXPECT_TRUE(reader.connected());
  EXPECT_EQ(server_->stop(SIGTERM), 0);
  EXPECT_NE(server_->log().find("superseded states"), std::string::npos) << server_->log();
}

TEST_P(NetServerLimitsTest, AReaderThatStaysBehindIsClosedWithTheReasonAndTheRoomGoesOn) {
  ASSERT_NO_FATAL_FAILURE(start({}));
  RawEnetPeer writer(port_), reader(port_);
  const NetworkId object = sharedObject(writer, reader);
  ASSERT_FALSE(HasFailure());
  // Calls are never dropped for a peer that is still there: 3 MB of them wait for the reader,
  // which stays silent past the server's patience.
  for (int32_t i = 0; i < 300; ++i) writer.send({RemoteCall{object, RpcTarget::Others, "Big", tenKilobytes(i)}});
  // Six seconds is below the peer timeout of ten that start() sets, so a departure in this time
  // comes from the server's own rule and not from ENet giving up.
  ASSERT_TRUE(writer.waitFor<PlayerLeft>(6));
  // The reader is serviced again only now, which lets it take in what was sent to it, the closing
  // and its cause included.
  reader.collect<RelayedCall>(1);
  EXPECT_FALSE(reader.connected());
  EXPECT_EQ(reader.closedWith(), DisconnectCause::TooSlow);
  // The writer's room is still served.
  writer.send({RemoteCall{object, RpcTarget::All, "Alone", {}}, JoinRandomRoom{}});
  EXPECT_TRUE(writer.waitFor<RandomJoinFailed>());
  EXPECT_EQ(server_->stop(SIGTERM), 0);
  EXPECT_NE(server_->log().find("fell behind"), std::string::npos) << server_->log();
}

TEST(NetServerCommandLine, TheServerCreatesOnlyWhatTheGamesScenesDeclareNetworked) {
  // The game's own assets are the default, and their scenes declare what the battle creates.
  ServerProcess game({"--port", "0"});
  ASSERT_TRUE(game.waitUntilListening()) << game.log();
  // The leading space keeps counts such as 10 from matching.
  EXPECT_EQ(game.log().find(" 0 networked templates"), std::string::npos) << game.log();
  ServerProcess missing({"--port", "0", "--assets", "/nonexistent-assets"});
  EXPECT_EQ(missing.waitForExit(), 1);
  EXPECT_NE(missing.log().find("cannot read the game's scenes"), std::string::npos) << missing.log();

  ServerProcess tests({"--port", "0", "--assets", testAssets()});
  const std::optional<uint16_t> port = tests.waitUntilListening();
  ASSERT_TRUE(port) << tests.log();
  RawEnetPeer peer(*port);
  peer.send({Hello{kProtocolVersion, "1", "p"}, CreateRoom{}});
  const std::optional<JoinedRoom> joined = peer.waitFor<JoinedRoom>();
  ASSERT_TRUE(joined);
  // The tests' scenes declare the first template as networked but not the second, so only one of
  // the two creations may enter the room.
  peer.send({CreateObject{makeNetworkId(joined->localActor, 1), "Castle", {}, {}, 0},
             CreateObject{makeNetworkId(joined->localActor, 2), "Shop", {}, {}, 0}});
  RawEnetPeer later(*port);
  later.send({Hello{kProtocolVersion, "1", "l"}, JoinRandomRoom{}});
  ASSERT_TRUE(later.waitFor<JoinedRoom>());
  // Collects for a fixed time instead of stopping at the first creation, so that a second one
  // would be noticed.
  const std::vector<CreateObject> replayed = later.collect<CreateObject>(0.5);
  ASSERT_EQ(replayed.size(), 1u);
  EXPECT_EQ(replayed[0].templateName, "Castle");
  EXPECT_EQ(tests.stop(SIGTERM), 0);
  // The log puts the text in quotes and escapes the quotes inside it, so the name is looked for
  // with its backslashes.
  EXPECT_NE(tests.log().find("\\\"Shop\\\", which no scene declares networked"), std::string::npos) << tests.log();
}

// Every test of the server as a client sees it holds with one worker and with several, where
// the two players of a room are mostly on different workers.
INSTANTIATE_TEST_SUITE_P(Workers, NetServerProcessTest, ::testing::Values(1, 4), workersName);
// Covers only the tests defined under this fixture's own name, so those of its base class are not
// repeated with the raised caps.
INSTANTIATE_TEST_SUITE_P(Workers, NetServerLobbyTest, ::testing::Values(1, 4), workersName);
INSTANTIATE_TEST_SUITE_P(Workers, NetServerLimitsTest, ::testing::Values(1, 4), workersName);

}  // namespace
}  // namespace battlements::testing
