// The castles over the network, two devices in one process: the troop buttons, who may ask for a
// unit, the client's estimate of the strengths from the castle stream, castle parts that fall
// once, one end however the castles fall, the match start, and leaving the room.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/time.h"
#include "engine/net/world/net_math.h"
#include "engine/ui/outline.h"
#include "game/online/initialize_game.h"
#include "game/online/lobby.h"
#include "online_ui_fixture.h"
#include "unit_world.h"

namespace {

using engine::Vec3;
using game::CastleMultiplayer;
using units_test::Device;
namespace net = engine::net;

// Scenes that exist by name and hold nothing, so that a component's scene load can be seen.
class EmptyScenes : public engine::SceneSource {
 public:
  bool prepareScene(std::string_view) override { return true; }
  bool buildScene(engine::World&, std::string_view, std::vector<engine::Object*>&) override { return true; }
};

class CastleNetworkTest : public units_test::TwoDevices {
 protected:
  void SetUp() override {
    TwoDevices::SetUp();
    for (Device* d : {&master_, &client_}) {
      on(*d);
      d->engine.setSceneSource(&scenes_);
      uis_.push_back(online_test::makeGameUI(d->world()));
      engine::Object* rubble = d->world().makeTemplateRoot("Rubble");
      for (CastleMultiplayer* c : d->world().findAllComponents<CastleMultiplayer>()) {
        c->castleParts[0].fractured = rubble;
        c->maxGold = 1000;
        c->goldAmount = 100;
        c->goldDelay = 1;
        c->loseColor = {1, 0, 0, 1};
        c->victoryColor = {0, 1, 0, 1};
      }
    }
    on(master_);
  }
  game::GameUI& ui(Device& d) { return *uis_[&d == &master_ ? 0 : 1]; }
  void initializeAll() {
    for (Device* d : {&master_, &client_}) {
      on(*d);
      CastleMultiplayer::LocalCastle = d->ownCastle;
      for (CastleMultiplayer* c : d->world().findAllComponents<CastleMultiplayer>()) c->Initialize();
    }
    on(master_);
  }
  size_t unitsOn(Device& d) { return d.world().findAllComponents<game::Unit>().size(); }
  void send(Device& d, CastleMultiplayer* castle, const std::string& method, net::RpcTarget target,
            std::vector<net::NetValue> args = {}) {
    on(d);
    castle->object().get<net::NetworkIdentity>()->rpc(method, target, std::move(args));
  }

  // The match start on both devices, as the game scene holds it.
  std::vector<game::InitializeGame*> matchStarts() {
    std::vector<game::InitializeGame*> starts;
    for (Device* d : {&master_, &client_}) {
      on(*d);
      // Made hidden and then shown, as a scene load does: the view id is there when it is created.
      engine::Object* o = d->world().create("Match start");
      o->setShown(false);
      o->add<net::NetworkIdentity>()->viewId = 1;
      auto* start = o->add<game::InitializeGame>();
      start->menuScene = "Start Menu";
      starts.push_back(start);
      o->setShown(true);
    }
    on(master_);
    return starts;
  }
  std::vector<std::string> labels(Device& d) {
    on(d);
    std::vector<std::string> out;
    for (engine::Object* label : ui(d).killList->children()) out.push_back(online_test::textOf(label));
    return out;
  }

  EmptyScenes scenes_;
  std::vector<game::GameUI*> uis_;
};

TEST_F(CastleNetworkTest, TheOwnersTroopButtonsShowPriceDamageAndHealthAndMarkTheChoice) {
  on(master_);
  CastleMultiplayer* own = master_.castle(true);
  own->highlightSelectedButton = true;
  own->troops.resize(2);
  own->troops[0].troopCosts = 25;
  own->troops[1].deployableTroops = master_.world().findTemplate("Wizard");
  own->troops[1].troopCosts = 300;
  master_.world().findTemplate("Soldier")->get<game::Unit>()->damage = 12.5f;
  initializeAll();
  on(master_);

  ASSERT_TRUE(own->troops[0].button && own->troops[1].button);
  EXPECT_EQ(own->troops[0].button->name(), "0");
  EXPECT_EQ(own->troops[1].button->parent(), ui(master_).characterList.get());
  EXPECT_EQ(online_test::textOf(own->troops[0].button), "Price: 25\n Damage: 12.5\n Health: 100");
  auto outlined = [&](size_t i) { return own->troops[i].button->get<engine::ui::Outline>()->enabled(); };
  EXPECT_TRUE(outlined(0));
  EXPECT_FALSE(outlined(1));
  own->troops[1].button->get<engine::ui::Button>()->click();
  EXPECT_EQ(own->selectedUnit, 1);
  EXPECT_FALSE(outlined(0));
  EXPECT_TRUE(outlined(1));
  EXPECT_TRUE(master_.castle(false)->troops[0].button.get() == nullptr) << "the other player's castle makes no buttons";
}

TEST_F(CastleNetworkTest, TheMasterClientSpawnsOnlyWhatTheClientCastlesOwnerAsksForWithAValidTroop) {
  CastleMultiplayer* clientsOwn = client_.castle(false);
  const int refused = refusedCalls();
  for (int troop : {-1, 1})
    send(client_, clientsOwn, "ClientSpawn", net::RpcTarget::MasterClient, {net::toNet(Vec3(10, 0, 0)), troop});
  // The master client's own call through the client's castle is not the client asking.
  send(master_, master_.castle(false), "ClientSpawn", net::RpcTarget::MasterClient, {net::toNet(Vec3(10, 0, 0)), 0});
  frames(3);
  EXPECT_EQ(unitsOn(master_), 0u);
  EXPECT_EQ(refusedCalls(), refused + 3);
  // The wire carries no vector that is not finite; the castle refuses one all the same.
  on(master_);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    master_.castle(false)->ClientSpawn(Vec3(10, bad, 0), 0);
  EXPECT_EQ(unitsOn(master_), 0u);
  EXPECT_EQ(refusedCalls(), refused + 5);

  send(client_, clientsOwn, "ClientSpawn", net::RpcTarget::MasterClient, {net::toNet(Vec3(10, 0, 0)), 0});
  frames(3);
  ASSERT_EQ(unitsOn(master_), 1u);
  on(master_);
  const game::Unit* unit = master_.world().findComponent<game::Unit>();
  EXPECT_FALSE(unit->local) << "a client's unit";
  EXPECT_EQ(unit->object().tag(), "Client unit");
  EXPECT_EQ(unitsOn(client_), 1u);
}

TEST_F(CastleNetworkTest, TheClientEstimatesStrengthsFromTwoStreamMessagesAndKeepsThemInRange) {
  frames(10);  // what the master castle streamed before the match start has arrived
  initializeAll();
  on(client_);
  CastleMultiplayer* score = client_.castle(true);  // the client's copy of the master castle
  game::GameUI& shown = ui(client_);
  // Only the client steps from here on: what it shows comes from the messages read below.
  client_.engine.step(units_test::kFrame);
  on(client_);
  EXPECT_EQ(online_test::textOf(shown.leftCastleStrengthText), "0") << "before the first message";
  EXPECT_EQ(online_test::fillOf(shown.leftCastleStrengthBar), 0) << "no 0/0 fill";

  auto read = [&](std::vector<net::NetValue> values) {
    on(client_);
    net::StreamReader in(std::move(values));
    score->readStream(in);
  };
  read({1000.0f, 800.0f});
  EXPECT_FLOAT_EQ(score->masterCastleStrengthStart, 1000);
  EXPECT_FLOAT_EQ(score->clientCastleStrength, 800);
  for (int i = 0; i < 30; ++i) client_.engine.step(units_test::kFrame);  // half a second, nothing else
  read({900.0f, 800.0f});
  EXPECT_NEAR(score->strengthbarSpeedMaster, 200, 1);
  EXPECT_FLOAT_EQ(score->strengthbarSpeedClient, 0);
  read({850.0f, 800.0f});  // a second message in the same frame
  EXPECT_NEAR(score->strengthbarSpeedMaster, 200, 1) << "no time between them: the estimate stays";
  EXPECT_TRUE(std::isfinite(score->strengthbarSpeedMaster));
  EXPECT_FLOAT_EQ(score->lastMasterCastleStrength, 850);

  read({std::string("900"), 700.0f});  // the wrong type first: nothing read
  EXPECT_FLOAT_EQ(score->lastMasterCastleStrength, 850);
  EXPECT_FLOAT_EQ(score->lastClientCastleStrength, 800);
  read({840.0f, std::string("700")});  // the wrong type second: the first value stays applied
  EXPECT_FLOAT_EQ(score->lastMasterCastleStrength, 840);
  EXPECT_FLOAT_EQ(score->lastClientCastleStrength, 800);

  // Values in the client castle's stream are nobody's to read.
  on(master_);
  net::StreamReader forged({1.0f, 1.0f});
  master_.castle(false)->readStream(forged);
  EXPECT_FLOAT_EQ(master_.castle(false)->masterCastleStrengthStart, 0);
  EXPECT_EQ(forged.valuesRead(), 0u);

  // Estimates that run away stay within 0 and the start.
  on(client_);
  score->strengthbarSpeedMaster = 1e6f;
  score->strengthbarSpeedClient = -1e6f;
  client_.engine.step(units_test::kFrame);
  on(client_);
  EXPECT_FLOAT_EQ(score->masterCastleStrength, 0);
  EXPECT_FLOAT_EQ(score->clientCastleStrength, 800);
  EXPECT_EQ(online_test::textOf(shown.leftCastleStrengthText), "800") << "the client's own castle on the left";
  EXPECT_EQ(online_test::textOf(shown.rightCastleStrengthText), "0");
}

TEST_F(CastleNetworkTest, ACastlePartFallsOnceOnEachDeviceAndOnlyTheMasterClientMayFellIt) {
  CastleMultiplayer* mastersCopy = master_.castle(false);
  CastleMultiplayer* clientsCopy = client_.castle(false);
  const int refused = refusedCalls();
  const size_t rubbleBefore = master_.count("Rubble");
  send(client_, clientsCopy, "DestroyCastlePart", net::RpcTarget::All, {0});
  frames(3);
  EXPECT_FALSE(clientsCopy->castleParts[0].destroyed);
  EXPECT_EQ(refusedCalls(), refused + 2) << "refused on both devices";

  send(master_, mastersCopy, "DestroyCastlePart", net::RpcTarget::All, {0});
  send(master_, mastersCopy, "DestroyCastlePart", net::RpcTarget::All, {0});
  send(master_, mastersCopy, "DestroyCastlePart", net::RpcTarget::All, {3});
  frames(3);
  for (Device* d : {&master_, &client_}) {
    on(*d);
    EXPECT_TRUE(d->castle(false)->castleParts[0].destroyed);
    EXPECT_FALSE(d->castle(false)->castleParts[0].castlePart);
    EXPECT_EQ(d->count("Rubble"), rubbleBefore + 1) << "one fractured copy";
    EXPECT_TRUE(d->castle(true)->castleParts[0].castlePart) << "the master castle's tower stands";
  }
  EXPECT_EQ(refusedCalls(), refused + 4) << "index 3 is no part";
}

TEST_F(CastleNetworkTest, BothCastlesFallingInOneFrameEndTheBattleOnceWithOneResultOnEachDevice) {
  initializeAll();
  int endCalls = 0;
  client_.client.subscribe([&](const net::NetEvent& e) {
    if (const auto* call = std::get_if<net::events::RpcReceived>(&e); call && call->method == "EndBattleClient") ++endCalls;
  });
  on(master_);
  master_.castle(true)->masterKills = 2;
  master_.castle(true)->clientKills = 3;
  for (CastleMultiplayer* c : master_.world().findAllComponents<CastleMultiplayer>()) c->castleParts[0].strength = 0;
  frames(5);
  EXPECT_EQ(endCalls, 1);
  // One verdict: the first castle found at zero, the master castle here, lost.
  const struct {
    Device* device;
    const char* title;
    engine::Color colour;
    const char* killed;
    const char* lost;
  } results[] = {{&master_, "DEFEAT", {1, 0, 0, 1}, "2", "3"}, {&client_, "VICTORY", {0, 1, 0, 1}, "3", "2"}};
  std::string durations[2];
  for (size_t i = 0; i < 2; ++i) {
    const auto& r = results[i];
    on(*r.device);
    game::GameUI& shown = ui(*r.device);
    EXPECT_TRUE(shown.battleResultPanel->shownSelf());
    EXPECT_FALSE(shown.gamePanel->shownSelf());
    EXPECT_EQ(online_test::textOf(shown.battleResultTitle), r.title);
    EXPECT_EQ(shown.battleResultPanel->get<engine::ui::Image>()->color, r.colour);
    EXPECT_EQ(online_test::textOf(shown.battleResultKilledEnemies), r.killed);
    EXPECT_EQ(online_test::textOf(shown.battleResultKilledAllies), r.lost);
    durations[i] = online_test::textOf(shown.battleResultDuration);
  }
  EXPECT_EQ(durations[0], durations[1]);
  EXPECT_FALSE(master_.client.inRoom()) << "\"Disconnect\" took both out of the room";
  EXPECT_FALSE(client_.client.inRoom());
}

TEST_F(CastleNetworkTest, StartGameWaitsForBothCastlesAndInitializesEachCastleOnce) {
  // The client's castle is not there yet when the match start begins.
  on(client_);
  client_.world().destroy(client_.ownCastle.get());
  frames(3);
  ASSERT_EQ(master_.world().findAllComponents<CastleMultiplayer>().size(), 1u);
  const std::vector<game::InitializeGame*> starts = matchStarts();
  frames(120);  // two seconds: past the 0.7 s wait
  on(master_);
  EXPECT_FALSE(master_.castle(true)->gameUI) << "no match start with one castle";

  on(client_);
  client_.ownCastle = client_.net.instantiate("Castle", {20, 0, 0}, engine::angleAxis(180, engine::kWorldUp));
  frames(5);
  for (Device* d : {&master_, &client_}) {
    on(*d);
    for (CastleMultiplayer* c : d->world().findAllComponents<CastleMultiplayer>()) EXPECT_TRUE(c->gameUI);
  }
  // A second "StartGame" changes nothing: one payment schedule, one set of buttons.
  on(master_);
  starts[0]->object().get<net::NetworkIdentity>()->rpc("StartGame", net::RpcTarget::All);
  frames(60 * 3 + 10);
  on(master_);
  EXPECT_FLOAT_EQ(master_.castle(true)->gold, 300) << "paid at 1, 2 and 3 seconds";
  EXPECT_EQ(ui(master_).characterList->children().size(), 1u);
}

TEST_F(CastleNetworkTest, KillsCountOnTheMasterCastleAndEachPlayerSeesALabelPerEnemyKilled) {
  initializeAll();
  game::Unit* clients = deploy(false, {10, 0, 0});
  game::Unit* masters = deploy(true, {-10, 0, 0});
  frames(3);
  on(master_);
  CastleMultiplayer::LocalCastle = master_.ownCastle;
  engine::Object* death = master_.world().findTemplate("Death");
  const size_t effectsBefore = client_.count("Death");
  // A unit's health tests may find it dead more than once in one frame: one kill, one effect.
  for (int i = 0; i < 2; ++i) master_.castle(false)->DestroyUnit(&clients->object(), "Soldier", death);
  master_.castle(true)->DestroyUnit(&masters->object(), "Wizard", death);
  frames(3);
  on(master_);
  EXPECT_EQ(master_.castle(true)->masterKills, 1);
  EXPECT_EQ(master_.castle(true)->clientKills, 1);
  EXPECT_EQ(unitsOn(master_), 0u);
  EXPECT_EQ(unitsOn(client_), 0u);
  EXPECT_EQ(client_.count("Death"), effectsBefore + 2);
  EXPECT_EQ(labels(master_), std::vector<std::string>{"ENEMY SOLDIER KILLED"});
  EXPECT_EQ(labels(client_), std::vector<std::string>{"ENEMY WIZARD KILLED"});
  on(client_);
  EXPECT_EQ(client_.castle(true)->masterKills, 0) << "the client's counters stay 0 until the end";
}

TEST_F(CastleNetworkTest, APlayerWhoLeavesBeforeTheEndSendsTheOtherBackToTheMenu) {
  matchStarts();
  frames(60);
  master_.client.leaveRoom();
  frames(5);
  EXPECT_FALSE(client_.client.inRoom());
  EXPECT_EQ(client_.engine.activeSceneName(), "Start Menu");
  EXPECT_EQ(master_.engine.activeSceneName(), "Start Menu");
}

TEST_F(CastleNetworkTest, AfterTheEndLeavingTheRoomKeepsTheResultOnScreen) {
  matchStarts();
  frames(60);  // "StartGame" has initialised the castles
  on(master_);
  ASSERT_TRUE(master_.castle(false)->gameUI);
  master_.castle(false)->castleParts[0].strength = 0;
  frames(5);
  for (Device* d : {&master_, &client_}) {
    on(*d);
    EXPECT_FALSE(d->client.inRoom());
    EXPECT_TRUE(d->world().findAllComponents<CastleMultiplayer>().empty()) << "the castles went with the room";
    EXPECT_EQ(d->engine.activeSceneName(), "") << "no scene load";
    EXPECT_TRUE(ui(*d).battleResultPanel->shownSelf());
    EXPECT_TRUE(d->world().findComponent<game::InitializeGame>()->BattleEnded());
  }
  on(master_);
  EXPECT_EQ(online_test::textOf(ui(master_).battleResultTitle), "VICTORY");
}

TEST_F(CastleNetworkTest, AStartGameThatArrivesBeforeTheClientsMatchStartHasStartedStillStartsTheMatch) {
  matchStarts();
  // Only the master client runs past the 0.7 s wait; the client's match start has been created
  // but not started when the call comes, as after a slow scene load.
  for (int i = 0; i < 60; ++i) master_.engine.step(units_test::kFrame);
  client_.engine.step(units_test::kFrame);
  on(client_);
  for (CastleMultiplayer* c : client_.world().findAllComponents<CastleMultiplayer>()) EXPECT_TRUE(c->gameUI);
}

TEST_F(CastleNetworkTest, LeavingTheRoomLeavesNoLocalCastleSoTheNextLobbyMakesOne) {
  on(client_);
  CastleMultiplayer::LocalCastle = client_.ownCastle;
  client_.client.leaveRoom();
  client_.engine.step(units_test::kFrame);
  EXPECT_FALSE(CastleMultiplayer::LocalCastle);
  EXPECT_TRUE(client_.world().findAllComponents<CastleMultiplayer>().empty());
}

TEST_F(CastleNetworkTest, AMasterWhoLeavesTheLobbySendsTheOtherPlayerBackToTheMenu) {
  std::vector<game::Lobby*> lobbies;
  for (Device* d : {&master_, &client_}) {
    on(*d);
    auto* lobby = d->world().create("Lobby")->add<game::Lobby>();
    lobby->menuScene = "Start Menu";
    lobby->gameScene = "Online battle";
    lobbies.push_back(lobby);
  }
  frames(2);
  EXPECT_TRUE(lobbies[0]->master);
  EXPECT_FALSE(lobbies[1]->master);
  master_.client.leaveRoom();
  frames(5);
  EXPECT_FALSE(client_.client.inRoom());
  EXPECT_EQ(client_.engine.activeSceneName(), "Start Menu");
}

}  // namespace
