// NetworkIdentity and NetWorld: two engines, each with its own service client, over the
// in-process network, stepped frame by frame.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/net/in_process_network.h"
#include "in_process_raw_peer.h"
#include "engine/net/world/net_math.h"
#include "engine/net/world/net_world.h"
#include "engine/net/world/network_streamed.h"

namespace engine::net {
namespace {

// A networked unit: an operation per remote call, and a stream of health and position.
class TestUnit : public Component, public NetworkStreamed {
 public:
  float health = 100;
  Vec3 target{0, 0, 0};
  bool local = false;
  int troop = -1;
  Vec3 spawnAt{0, 0, 0};
  NetworkId idWhenCreated = 0;
  bool mineWhenCreated = false;
  int starts = 0;
  std::optional<ActorNumber> lastSender;

  static void describe(Fields<TestUnit>& f) {
    f.field("health", &TestUnit::health);
    f.remoteOp("SetLocalState", &TestUnit::SetLocalState).remoteOp("ClientSpawn", &TestUnit::ClientSpawn);
    f.op("Heal", &TestUnit::Heal);  // bindable here, never callable from another device
  }
  void created() override {
    // The identity comes after this component on the template, so its own created moment has
    // not run yet: the id must be there all the same.
    const NetworkIdentity* identity = object().get<NetworkIdentity>();
    idWhenCreated = identity ? identity->networkId() : 0;
    mineWhenCreated = identity && identity->isMine();
  }
  void SetLocalState(bool value) {
    local = value;
    lastSender = NetWorld::of(object().world())->currentCallSender();
  }
  void Heal(float amount) { health += amount; }
  void ClientSpawn(Vec3 position, int selected) {
    spawnAt = position;
    troop = selected;
  }
  void writeStream(StreamWriter& out) override {
    out.write(health);
    out.write(toNet(object().position()));
  }
  void readStream(StreamReader& in) override {
    NetVec3 position;
    if (!in.read(health) || !in.read(position)) return;
    target = fromNet(position);
  }
};

// Scenes with one root each; "Game" also holds a scene object with view id 7.
class TestScenes : public SceneSource {
 public:
  bool prepareScene(std::string_view name) override { return name == "Lobby" || name == "Game"; }
  bool buildScene(World& world, std::string_view name, std::vector<Object*>& roots) override {
    roots.push_back(world.create("Root of " + std::string(name)));
    if (name == "Game") {
      Object* starter = world.create("Starter");
      starter->add<TestUnit>();
      starter->add<NetworkIdentity>()->viewId = 7;
      roots.push_back(starter);
    }
    return true;
  }
};

struct Device {
  Device(InProcessNetwork& network, int id, const std::string& nickname)
      : client(network.device(id)), net(engine, client) {
    registry().add<TestUnit>("TestUnit");
    client.setNickname(nickname);
    client.setSendRate(0);
    client.setStreamRate(3);
    client.setAutomaticallySyncScene(true);
    engine.setSceneSource(&scenes);
    Object* knight = engine.world().makeTemplateRoot("Knight");
    knight->add<TestUnit>();
    knight->add<NetworkIdentity>();
    engine.world().makeTemplateRoot("Effect");  // no identity of its own
  }
  void step() { engine.step(1.0 / 60); }
  TestUnit* unit(NetworkId id) {
    Object* o = net.find(id);
    return o ? o->get<TestUnit>() : nullptr;
  }

  TestScenes scenes;
  Engine engine;
  NetClient client;
  NetWorld net;
};

class NetWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Device* d : {&master_, &other_}) {
      d->client.subscribe([d](const NetEvent& e) {
        if (std::holds_alternative<events::ConnectedToMaster>(e)) d->client.joinRandomRoom();
        if (std::holds_alternative<events::RandomJoinFailed>(e)) d->client.createRoom();
      });
    }
    master_.client.connect("1");
    frames(3);
    other_.client.connect("1");
    frames(3);
    ASSERT_TRUE(master_.client.isMasterClient());
    ASSERT_TRUE(other_.client.inRoom());
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      master_.step();
      other_.step();
    }
  }
  NetworkId networkIdOf(const Object* o) { return o->get<NetworkIdentity>()->networkId(); }

  InProcessNetwork network_;
  Device master_{network_, 0, "M"};
  Device other_{network_, 1, "O"};
};

TEST_F(NetWorldTest, ACreationIsHereAtOnceAndThereBetweenFramesWithItsIdentityInsideCreated) {
  Object* knight = master_.net.instantiate("Knight", Vec3{4, 0, 2}, angleAxis(180, kWorldUp));
  ASSERT_TRUE(knight);
  const NetworkId id = networkIdOf(knight);
  EXPECT_NE(id, 0);
  EXPECT_EQ(knight->get<TestUnit>()->idWhenCreated, id);
  EXPECT_TRUE(knight->get<TestUnit>()->mineWhenCreated);
  EXPECT_EQ(master_.net.find(id), knight);

  frames(2);
  TestUnit* copy = other_.unit(id);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->idWhenCreated, id);
  EXPECT_FALSE(copy->mineWhenCreated);
  EXPECT_FALSE(copy->object().get<NetworkIdentity>()->isMine());
  EXPECT_EQ(copy->object().get<NetworkIdentity>()->owner(), master_.client.localActor());
  EXPECT_LT(distance(copy->object().position(), Vec3{4, 0, 2}), 1e-5f);
  EXPECT_GT(std::abs(glm::dot(copy->object().rotation(), angleAxis(180, kWorldUp))), 0.9999f);

  // A template without an identity gets one on its networked copies.
  Object* effect = master_.net.instantiate("Effect", Vec3{}, identityRotation());
  ASSERT_TRUE(effect && effect->get<NetworkIdentity>());
  frames(2);
  EXPECT_TRUE(other_.net.find(networkIdOf(effect)));

  EXPECT_FALSE(master_.net.instantiate("Dragon", Vec3{}, identityRotation()));
  EXPECT_EQ(master_.client.objects().size(), 2u);  // nothing networked for an unknown template
}

TEST_F(NetWorldTest, RemoteCallsRunTheRegisteredOperationWithTypedArguments) {
  Object* knight = master_.net.instantiate("Knight", Vec3{}, identityRotation());
  const NetworkId id = networkIdOf(knight);
  frames(2);
  Object* copy = other_.net.find(id);
  ASSERT_TRUE(copy);

  EXPECT_TRUE(knight->get<NetworkIdentity>()->rpc("SetLocalState", RpcTarget::Others, {true}));
  EXPECT_TRUE(copy->get<NetworkIdentity>()->rpc("ClientSpawn", RpcTarget::MasterClient, {NetVec3{1, 0, 5}, int32_t{2}}));
  frames(2);
  EXPECT_TRUE(copy->get<TestUnit>()->local);
  EXPECT_FALSE(knight->get<TestUnit>()->local);
  EXPECT_EQ(knight->get<TestUnit>()->troop, 2);
  EXPECT_EQ(knight->get<TestUnit>()->spawnAt, (Vec3{1, 0, 5}));
  EXPECT_EQ(copy->get<TestUnit>()->troop, -1);

  // The sender refuses what the receivers would: arguments that do not fit the declaration,
  // operations that do not exist or are not declared remote.
  EXPECT_FALSE(copy->get<NetworkIdentity>()->rpc("ClientSpawn", RpcTarget::MasterClient, {std::string("x"), true}));
  EXPECT_FALSE(copy->get<NetworkIdentity>()->rpc("Fly", RpcTarget::MasterClient));
  EXPECT_FALSE(copy->get<NetworkIdentity>()->rpc("Heal", RpcTarget::MasterClient, {10.0f}));
  frames(2);
  EXPECT_EQ(knight->get<TestUnit>()->troop, 2);
  EXPECT_FLOAT_EQ(knight->get<TestUnit>()->health, 100);
  EXPECT_EQ(master_.net.refusedCalls().total(), 0u);  // nothing went out
}

// Calls a changed client could send: straight through its service client, past the identity's
// own check.
TEST_F(NetWorldTest, HostileRemoteCallsAreRefusedCountedLoggedOncePerKindAndTheGameGoesOn) {
  Object* knight = master_.net.instantiate("Knight", Vec3{}, identityRotation());
  const NetworkId id = networkIdOf(knight);
  frames(2);
  ASSERT_TRUE(other_.net.find(id));
  int refusalLines = 0;
  const log::Sink previous = log::setSink([&](LogLevel, std::string_view line) {
    refusalLines += line.find("net: refused") != std::string_view::npos;
  });

  const struct {
    const char* name;
    NetworkId target;
    std::string method;
    std::vector<NetValue> args;
    uint64_t RefusedCalls::*counter;
  } cases[] = {
      {"an operation that does not exist", id, "Fly", {}, &RefusedCalls::undeclared},
      {"a local-only operation", id, "Heal", {1000.0f}, &RefusedCalls::undeclared},
      {"a string where a vector is declared", id, "ClientSpawn", {std::string("x"), int32_t{2}}, &RefusedCalls::wrongArguments},
      {"a float where an int is declared", id, "ClientSpawn", {NetVec3{1, 0, 1}, 2.0f}, &RefusedCalls::wrongArguments},
      {"an int where a bool is declared", id, "SetLocalState", {int32_t{1}}, &RefusedCalls::wrongArguments},
      {"too few arguments", id, "ClientSpawn", {NetVec3{1, 0, 1}}, &RefusedCalls::wrongArguments},
      {"too many arguments", id, "ClientSpawn", {NetVec3{1, 0, 1}, int32_t{2}, true}, &RefusedCalls::wrongArguments},
      {"a scene object that is not here", 4242, "SetLocalState", {true}, &RefusedCalls::missingObject},
  };
  for (const auto& c : cases) {
    const RefusedCalls before = master_.net.refusedCalls();
    ASSERT_TRUE(other_.client.call(c.target, RpcTarget::MasterClient, c.method, c.args)) << c.name;
    frames(2);
    EXPECT_EQ(master_.net.refusedCalls().*c.counter, before.*c.counter + 1) << c.name;
    EXPECT_EQ(master_.net.refusedCalls().total(), before.total() + 1) << c.name;
  }
  log::setSink(previous);
  EXPECT_EQ(refusalLines, 3);  // one line per kind, however many arrive
  TestUnit* unit = knight->get<TestUnit>();
  EXPECT_EQ(unit->troop, -1);
  EXPECT_FALSE(unit->local);
  EXPECT_FLOAT_EQ(unit->health, 100);
  EXPECT_EQ(other_.net.refusedCalls().total(), 0u);  // counted where received

  // The game goes on: a declared call still runs.
  ASSERT_TRUE(other_.net.find(id)->get<NetworkIdentity>()->rpc("ClientSpawn", RpcTarget::MasterClient,
                                                                 {NetVec3{2, 0, 3}, int32_t{4}}));
  frames(2);
  EXPECT_EQ(unit->troop, 4);
}

TEST_F(NetWorldTest, TheCalledOperationSeesTheSenderThatTheServerStamped) {
  Object* knight = master_.net.instantiate("Knight", Vec3{}, identityRotation());
  const NetworkId id = networkIdOf(knight);
  frames(2);
  Object* copy = other_.net.find(id);
  ASSERT_TRUE(copy);
  const ActorNumber masterActor = master_.client.localActor();
  const ActorNumber otherActor = other_.client.localActor();
  ASSERT_NE(masterActor, otherActor);

  ASSERT_TRUE(copy->get<NetworkIdentity>()->rpc("SetLocalState", RpcTarget::MasterClient, {true}));
  frames(2);
  EXPECT_EQ(knight->get<TestUnit>()->lastSender, otherActor);

  // A call to all runs on the sender too, naming the sender there as well.
  ASSERT_TRUE(knight->get<NetworkIdentity>()->rpc("SetLocalState", RpcTarget::All, {false}));
  frames(2);
  EXPECT_EQ(knight->get<TestUnit>()->lastSender, masterActor);
  EXPECT_EQ(copy->get<TestUnit>()->lastSender, masterActor);

  // Outside a call there is no sender, and a local call is not a remote one.
  EXPECT_FALSE(master_.net.currentCallSender());
  knight->get<TestUnit>()->SetLocalState(true);
  EXPECT_FALSE(knight->get<TestUnit>()->lastSender);
}

TEST_F(NetWorldTest, CallsThroughASceneObjectReachItOnEveryDevice) {
  ASSERT_TRUE(master_.client.loadSceneForAll("Game"));
  frames(4);
  ASSERT_EQ(other_.engine.activeSceneName(), "Game");
  Object* starter = master_.engine.world().findByName("Starter");
  ASSERT_TRUE(starter);
  EXPECT_TRUE(starter->get<NetworkIdentity>()->isMine());  // the master client's
  EXPECT_FALSE(other_.engine.world().findByName("Starter")->get<NetworkIdentity>()->isMine());
  EXPECT_TRUE(starter->get<NetworkIdentity>()->rpc("SetLocalState", RpcTarget::All, {true}));
  frames(2);
  EXPECT_TRUE(starter->get<TestUnit>()->local);
  EXPECT_TRUE(other_.engine.world().findByName("Starter")->get<TestUnit>()->local);
}

TEST_F(NetWorldTest, TheOwnerStreamsAtTheStreamRateAndCopiesRead) {
  Object* knight = master_.net.instantiate("Knight", Vec3{}, identityRotation());
  const NetworkId id = networkIdOf(knight);
  frames(2);
  knight->get<TestUnit>()->health = 42;
  knight->setPosition(Vec3{7, 0, 1});
  other_.unit(id)->health = 0;  // the copy's own value, never written back
  frames(25);                   // more than a third of a second
  EXPECT_EQ(other_.unit(id)->health, 42);
  EXPECT_EQ(other_.unit(id)->target, (Vec3{7, 0, 1}));
  EXPECT_EQ(knight->get<TestUnit>()->health, 42);
}

// A third client that cannot be in the full room, first outside any room and then in a room of
// its own, aims everything it can at the match's objects: calls (the undeclared one too),
// stream states, removals and creations. The server refuses each and counts it; the match sees
// none of it and goes on.
TEST_F(NetWorldTest, AHostileThirdClientCannotTouchTheMatch) {
  Object* knight = master_.net.instantiate("Knight", Vec3{}, identityRotation());
  const NetworkId id = networkIdOf(knight);
  frames(2);
  TestUnit* copy = other_.unit(id);
  ASSERT_NE(copy, nullptr);

  testing::RawPeer hostile(network_, 2);
  hostile.hello("hostile");
  const std::vector<Message> attack = {
      RemoteCall{id, RpcTarget::All, "ClientSpawn", {NetVec3{9, 0, 9}, int32_t{7}}},
      RemoteCall{id, RpcTarget::All, "Heal", {1000.0f}},
      RemoteCall{7, RpcTarget::MasterClient, "SetLocalState", {true}},
      StreamState{id, {0.0f, NetVec3{50, 0, 50}}},
      DestroyObject{id},
      CreateObject{id, "Knight", NetVec3{}, NetQuat{}, 0},
  };
  const auto dropped = [&] { return network_.server().stats().droppedTotal(); };
  const uint64_t before = dropped();
  hostile.send(attack);
  frames(2);
  EXPECT_EQ(dropped(), before + attack.size()) << "outside any room: " << network_.server().stats().summary();
  EXPECT_EQ(network_.server().stats().droppedFor(DropReason::NotInRoom), attack.size());

  hostile.send({JoinRandomRoom{}});
  hostile.send({CreateRoom{}});
  frames(2);
  const uint64_t inOwnRoom = dropped();
  hostile.send(attack);
  frames(2);
  // In its own room the ids name nothing of the match: what is aimed at them is dropped, while the
  // call to a scene object and the creation (an id of its own actor there) stay in its own room.
  EXPECT_EQ(dropped(), inOwnRoom + attack.size() - 2) << network_.server().stats().summary();
  EXPECT_EQ(network_.server().stats().droppedFor(DropReason::UnknownObject), 4u);

  EXPECT_EQ(master_.net.refusedCalls().total(), 0u) << "nothing of it reached the match";
  EXPECT_EQ(other_.net.refusedCalls().total(), 0u);
  EXPECT_EQ(knight->get<TestUnit>()->troop, -1);
  EXPECT_FLOAT_EQ(knight->get<TestUnit>()->health, 100);
  ASSERT_EQ(other_.unit(id), copy) << "not removed nor replaced";
  EXPECT_FLOAT_EQ(copy->health, 100);
  EXPECT_FALSE(copy->local);

  // The match goes on: the two players' own traffic still flows.
  ASSERT_TRUE(other_.net.find(id)->get<NetworkIdentity>()->rpc("ClientSpawn", RpcTarget::MasterClient,
                                                                 {NetVec3{2, 0, 3}, int32_t{4}}));
  frames(2);
  EXPECT_EQ(knight->get<TestUnit>()->troop, 4);
  EXPECT_TRUE(master_.client.inRoom() && other_.client.inRoom());
}

TEST_F(NetWorldTest, RemovalIsNetworkedAndGuarded) {
  Object* knight = master_.net.instantiate("Knight", Vec3{}, identityRotation());
  Object* castle = other_.net.instantiate("Knight", Vec3{}, identityRotation());
  const NetworkId knightId = networkIdOf(knight), castleId = networkIdOf(castle);
  const uint64_t castleSerial = castle->serial();
  frames(2);
  EXPECT_FALSE(other_.net.destroy(*other_.net.find(knightId)));  // not its own
  EXPECT_FALSE(master_.net.destroy(*master_.net.find(castleId)));  // nor the master's, while its owner is here
  EXPECT_TRUE(other_.net.destroy(*other_.net.find(castleId)));
  frames(2);
  EXPECT_FALSE(master_.net.find(castleId));
  EXPECT_FALSE(other_.engine.world().findBySerial(castleSerial));
  EXPECT_TRUE(other_.net.find(knightId));

  // Removing an owned object the ordinary way is networked too.
  master_.engine.world().destroy(knight);
  frames(2);
  EXPECT_FALSE(other_.net.find(knightId));
  EXPECT_TRUE(master_.client.objects().empty());
}

TEST_F(NetWorldTest, LeavingRemovesTheRoomsObjectsEvenThoseThatSurviveLoads) {
  Object* mine = master_.net.instantiate("Knight", Vec3{}, identityRotation());
  Object* theirs = other_.net.instantiate("Knight", Vec3{}, identityRotation());
  master_.engine.world().keepAcrossLoads(mine);
  const NetworkId mineId = networkIdOf(mine), theirsId = networkIdOf(theirs);
  const uint64_t mineSerial = mine->serial();
  frames(2);
  master_.client.leaveRoom();
  frames(2);
  EXPECT_FALSE(master_.net.find(mineId));
  EXPECT_FALSE(master_.net.find(theirsId));
  EXPECT_FALSE(master_.engine.world().findBySerial(mineSerial));
  EXPECT_FALSE(other_.net.find(mineId));
  EXPECT_TRUE(other_.net.find(theirsId));
}

TEST_F(NetWorldTest, DeliveryWaitsForASceneLoadSoWhatFollowsMeetsTheNewScene) {
  ASSERT_TRUE(master_.client.loadSceneForAll("Lobby"));
  master_.step();  // the master loads now; the other device has not taken the load in yet
  ASSERT_EQ(master_.engine.activeSceneName(), "Lobby");
  Object* castle = master_.net.instantiate("Knight", Vec3{}, identityRotation());
  const NetworkId id = networkIdOf(castle);
  // The other device takes in the load and the creation in one delivery.
  frames(3);
  EXPECT_EQ(other_.engine.activeSceneName(), "Lobby");
  ASSERT_TRUE(other_.net.find(id));
  EXPECT_FALSE(other_.net.find(id)->isRemoved());
}

TEST_F(NetWorldTest, ALateJoinerLoadsTheMastersSceneThenMeetsItsObjects) {
  other_.client.leaveRoom();
  frames(2);
  ASSERT_TRUE(master_.client.loadSceneForAll("Game"));
  frames(2);
  Object* castle = master_.net.instantiate("Knight", Vec3{3, 0, 3}, identityRotation());
  master_.engine.world().keepAcrossLoads(castle);
  const NetworkId id = networkIdOf(castle);
  frames(2);
  other_.client.joinRandomRoom();
  frames(4);
  EXPECT_EQ(other_.engine.activeSceneName(), "Game");
  ASSERT_TRUE(other_.net.find(id));
  EXPECT_EQ(other_.net.find(id)->position(), (Vec3{3, 0, 3}));
}

}  // namespace
}  // namespace engine::net
