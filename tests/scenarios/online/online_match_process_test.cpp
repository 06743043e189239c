// A whole online match as players play it: the real room server and two headless game processes
// on loopback, each driven by an input script in real time, read back through their world dumps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>

#include "engine/core/value.h"
#include "engine/data/json.h"
#include "server_process.h"
#include "udp_fault_proxy.h"

namespace battlements::testing {
namespace {

namespace fs = std::filesystem;
using engine::Value;

std::string gameBinary() { return std::string(BM_BINARY_DIR) + "/app/battlements"; }

// The game's assets with a castle that falls in seconds and gold that comes quickly, so that a
// match ends well within the test's time.
fs::path quickMatchAssets(const fs::path& dir) {
  const fs::path assets = dir / "assets";
  fs::copy(fs::path(BM_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
  const fs::path castle = assets / "templates" / "Online castle.json";
  std::ifstream in(castle);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  text = std::regex_replace(text, std::regex(R"("strength": [0-9.]+)"), R"("strength": 30)");
  text = std::regex_replace(text, std::regex(R"("goldAmount": [0-9.]+)"), R"("goldAmount": 100)");
  text = std::regex_replace(text, std::regex(R"("goldDelay": [0-9.]+)"), R"("goldDelay": 0.5)");
  text = std::regex_replace(text, std::regex(R"("bombLoadingSpeed": [0-9.]+)"), R"("bombLoadingSpeed": 1)");
  std::ofstream(castle) << text;
  return assets;
}

// Name entry, then the battle button of the online menu (screen points of a 1280 x 720 screen).
std::string menuScript(const std::string& name, double battleAt) {
  std::string s;
  s += R"({"t":0.5,"press":[640,360]})" "\n" R"({"t":0.55,"release":[640,360]})" "\n";
  s += R"({"t":0.7,"text":")" + name + "\"}\n";
  s += R"({"t":1.0,"press":[640,280]})" "\n" R"({"t":1.05,"release":[640,280]})" "\n";
  s += R"({"t":)" + std::to_string(battleAt) + R"(,"press":[640,340]})" "\n";
  s += R"({"t":)" + std::to_string(battleAt + 0.05) + R"(,"release":[640,340]})" "\n";
  return s;
}

std::string deployScript(double from, double to, double every, float x) {
  std::string s;
  int i = 0;
  for (double t = from; t < to; t += every, ++i)
    s += R"({"t":)" + std::to_string(t) + R"(,"tap_world":[)" + std::to_string(x) + ",0," +
         std::to_string((i % 3 - 1) * 6) + "]}\n";
  return s;
}

// One dump line of a device: its objects in a flat list, each naming its parent's id.
struct Dump {
  Value v;

  // The first object named `name`; under the first object named `parent` when one is given.
  const Value* object(const std::string& name, const std::string& parent = "") const {
    const Value* under = parent.empty() ? nullptr : object(parent);
    if (!parent.empty() && !under) return nullptr;
    for (const Value& o : v.find("objects")->items()) {
      if (o.find("name")->asString() != name) continue;
      const Value* p = o.find("parent");
      if (!under || (p && p->isInt() && p->asInt() == under->find("id")->asInt())) return &o;
    }
    return nullptr;
  }
  std::string text(const std::string& name, const std::string& parent = "") const {
    const Value* o = object(name, parent);
    const Value* t = o ? o->find("components")->find("Text") : nullptr;
    return t ? t->find("text")->asString() : "<none>";
  }
  bool shown(const std::string& name) const {
    const Value* o = object(name);
    return o && o->find("shown")->asBool();
  }
  std::string scene() const { return v.find("scene")->asString(); }
  const Value& online() const { return *v.find("online"); }
  // Objects carrying a component of `type`.
  std::vector<const Value*> withComponent(const std::string& type) const {
    std::vector<const Value*> out;
    for (const Value& o : v.find("objects")->items())
      if (o.find("components")->find(type)) out.push_back(&o);
    return out;
  }
};

std::vector<Dump> readDumps(const fs::path& file) {
  std::vector<Dump> out;
  std::ifstream in(file);
  std::string line;
  std::string error;
  while (std::getline(in, line)) {
    Dump d;
    if (engine::parseJson(line, d.v, error)) out.push_back(std::move(d));
  }
  return out;
}

class OnlineMatchProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bm-online-match-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    assets_ = quickMatchAssets(dir_);
    port_ = server_.waitUntilListening().value_or(0);
    ASSERT_NE(port_, 0) << server_.log();
  }
  // A failed match leaves its scripts, dumps and preferences behind for a look.
  void TearDown() override {
    if (HasFailure())
      std::cerr << "the match's files are in " << dir_ << "\n";
    else
      fs::remove_all(dir_);
  }

  // A game process on the online menu, talking to the test's server in real time.
  std::unique_ptr<ServerProcess> game(const std::string& who, const std::string& script, double seconds,
                                      uint16_t serverPort = 0) {
    if (serverPort == 0) serverPort = port_;
    std::ofstream(dir_ / (who + ".jsonl")) << script;
    return std::make_unique<ServerProcess>(
        std::vector<std::string>{"--headless", "--realtime", "--server", "127.0.0.1:" + std::to_string(serverPort), "--scene",
                                 "Start Menu", "--assets", assets_.string(), "--prefs", (dir_ / (who + ".prefs")).string(),
                                 "--seconds", std::to_string(seconds), "--input", (dir_ / (who + ".jsonl")).string(),
                                 "--dump", (dir_ / (who + "-dump.jsonl")).string(), "--dump-every", "1"},
        gameBinary());
  }
  std::vector<Dump> dumps(const std::string& who) { return readDumps(dir_ / (who + "-dump.jsonl")); }

  fs::path dir_;
  fs::path assets_;
  ServerProcess server_{{"--port", "0", "--peer-timeout-ms", "1000", "--stats-interval", "0"}};
  uint16_t port_ = 0;
};

// The client castle stands at negative x: how many of its five parts are still standing.
size_t clientCastlePartsStanding(const Dump& d) {
  for (const Value* castle : d.withComponent("CastleMultiplayer")) {
    if (castle->find("pos")->items()[0].asDouble() >= 0) continue;
    size_t parts = 0;
    for (const Value& part : castle->find("components")->find("CastleMultiplayer")->find("castleParts")->items())
      if (!part.find("destroyed")->asBool()) ++parts;
    return parts;
  }
  return 0;
}

// The result panel's MENU button, then the online menu's battle button again.
std::string rematchScript(double menuAt, double battleAt) {
  std::string s;
  s += R"({"t":)" + std::to_string(menuAt) + R"(,"press":[640,220]})" "\n";
  s += R"({"t":)" + std::to_string(menuAt + 0.05) + R"(,"release":[640,220]})" "\n";
  s += R"({"t":)" + std::to_string(battleAt) + R"(,"press":[640,340]})" "\n";
  s += R"({"t":)" + std::to_string(battleAt + 0.05) + R"(,"release":[640,340]})" "\n";
  return s;
}

// The bomb button (bottom right of the game panel), then a tap on the field drops the bomb there.
std::string bombScript(double at, float x, float z) {
  std::string s;
  s += R"({"t":)" + std::to_string(at) + R"(,"press":[1194,146]})" "\n";
  s += R"({"t":)" + std::to_string(at + 0.05) + R"(,"release":[1194,146]})" "\n";
  s += R"({"t":)" + std::to_string(at + 0.2) + R"(,"tap_world":[)" + std::to_string(x) + ",0," + std::to_string(z) + "]}\n";
  return s;
}

// Selection mode on (its key), a drag over the client's half of the field, then the secondary button
// on the ground orders the selected units there.
std::string selectAndOrderScript(double at, float x, float z) {
  std::string s;
  s += R"({"t":)" + std::to_string(at) + R"(,"key":"s","down":true})" "\n";
  s += R"({"t":)" + std::to_string(at + 0.05) + R"(,"key":"s","down":false})" "\n";
  s += R"({"t":)" + std::to_string(at + 0.2) + R"(,"drag_world":[[10,0,20],[-25,0,-20]],"seconds":0.3})" "\n";
  s += R"({"t":)" + std::to_string(at + 0.8) + R"(,"tap_world":[)" + std::to_string(x) + ",0," + std::to_string(z) +
       R"(],"button":1})" "\n";
  return s;
}

double groundDistance(const Value& pos, float x, float z) {
  return std::hypot(pos.items()[0].asDouble() - x, pos.items()[2].asDouble() - z);
}

// Whether a dump after `after` shows one of the client's units within `reach` of (x, z).
bool clientUnitCameNear(const std::vector<Dump>& ds, double after, float x, float z, double reach) {
  for (const Dump& d : ds) {
    if (d.v.find("t")->asDouble() <= after) continue;
    for (const Value* u : d.withComponent("Unit"))
      if (u->find("tag")->asString() == "Client unit" && groundDistance(*u->find("pos"), x, z) < reach) return true;
  }
  return false;
}

// Distinct bomb explosions seen before `until`.
size_t explosionsBefore(const std::vector<Dump>& ds, double until) {
  std::set<int64_t> ids;
  for (const Dump& d : ds) {
    if (d.v.find("t")->asDouble() >= until) break;
    for (const Value& o : d.v.find("objects")->items())
      if (o.find("name")->asString() == "Online bomb explosion") ids.insert(o.find("id")->asInt());
  }
  return ids.size();
}

// The master client's units killed so far, as its own castle counts them.
int clientKills(const Dump& d) {
  for (const Value* castle : d.withComponent("CastleMultiplayer"))
    if (castle->find("pos")->items()[0].asDouble() > 0)
      return static_cast<int>(castle->find("components")->find("CastleMultiplayer")->find("clientKills")->asInt());
  return -1;
}

bool everShown(const std::vector<Dump>& ds, const std::string& name) {
  for (const Dump& d : ds)
    if (d.object(name)) return true;
  return false;
}

const Dump& dumpAt(const std::vector<Dump>& ds, double t) {
  for (const Dump& d : ds)
    if (d.v.find("t")->asDouble() >= t) return d;
  return ds.back();
}

TEST_F(OnlineMatchProcessTest, AWholeMatchFromNamesToTheResultOnBothDevicesAndASecondMatchAfterIt) {
  // Alice makes the room and deploys a steady stream; Bob joins, deploys a few troops far back,
  // selects them with a drag and sends them aside, drops his bomb among Alice's troops and at once
  // tries another before it has charged again. After the result both go back to the menu and meet again.
  const float orderX = -20, orderZ = 12;
  auto alice = game("alice", menuScript("Alice", 1.5) + deployScript(7, 24, 1, 4) + rematchScript(42, 43.5), 55);
  auto bob = game("bob", menuScript("Bob", 3.0) + deployScript(7, 8.4, 0.5, -14) + selectAndOrderScript(8.6, orderX, orderZ) +
                             bombScript(12.4, 3, 5) + bombScript(13.0, 3, 5) + rematchScript(42, 45), 55);
  ASSERT_EQ(alice->waitForExit(), 0) << alice->log();
  ASSERT_EQ(bob->waitForExit(), 0) << bob->log();
  const std::vector<Dump> a = dumps("alice");
  const std::vector<Dump> b = dumps("bob");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());

  // Both met in the game scene and saw the banner with both names; the master client is Alice.
  auto inBattle = [](const std::vector<Dump>& ds, const std::string& local, const std::string& other, bool master) {
    for (const Dump& d : ds)
      if (d.scene() == "Online battle" && d.shown("Start banner") && d.text("Local name", "Start banner") == local &&
          d.text("Enemy name", "Start banner") == other && d.online().find("isMasterClient")->asBool() == master &&
          d.online().find("players")->size() == 2)
        return true;
    return false;
  };
  EXPECT_TRUE(inBattle(a, "Alice", "Bob", true)) << alice->log();
  EXPECT_TRUE(inBattle(b, "Bob", "Alice", false)) << bob->log();

  // Bob's troop came through the master client: a client's unit existed on Alice's device.
  bool clientUnitOnMaster = false;
  for (const Dump& d : a)
    for (const Value* u : d.withComponent("Unit")) clientUnitOnMaster |= u->find("tag")->asString() == "Client unit";
  EXPECT_TRUE(clientUnitOnMaster);

  // Bob's drag selected his own troops only.
  bool ownSelected = false, enemySelected = false;
  for (const Dump& d : b)
    for (const Value* u : d.withComponent("Unit")) {
      const bool selected = u->find("components")->find("Unit")->find("selected")->asBool();
      (u->find("tag")->asString() == "Client unit" ? ownSelected : enemySelected) |= selected;
    }
  EXPECT_TRUE(ownSelected) << bob->log();
  EXPECT_FALSE(enemySelected);
  // His order reached his troops on the master client, and they walked there on both devices.
  bool ordered = false;
  for (const Dump& d : a)
    for (const Value* u : d.withComponent("Unit"))
      ordered |= u->find("tag")->asString() == "Client unit" &&
                 groundDistance(*u->find("components")->find("Unit")->find("clickedPosition"), orderX, orderZ) < 0.5;
  EXPECT_TRUE(ordered) << alice->log();
  EXPECT_TRUE(clientUnitCameNear(a, 9.4, orderX, orderZ, 4));
  EXPECT_TRUE(clientUnitCameNear(b, 9.4, orderX, orderZ, 4));

  // Bob's bomb went off through the master client, seen on both devices; the one tried before the
  // charge was full did nothing.
  EXPECT_TRUE(everShown(a, "Online bomb explosion"));
  EXPECT_TRUE(everShown(b, "Online bomb explosion"));
  EXPECT_EQ(explosionsBefore(a, 40), 1u);
  EXPECT_EQ(explosionsBefore(b, 40), 1u);
  EXPECT_GT(clientKills(dumpAt(a, 14)), clientKills(dumpAt(a, 12))) << "the bomb's dead count as Bob's kills";

  // Bob's castle fell part by part on both devices.
  auto partsFell = [](const std::vector<Dump>& ds) {
    size_t least = 5;
    for (const Dump& d : ds)
      if (d.scene() == "Online battle" && !d.withComponent("CastleMultiplayer").empty())
        least = std::min(least, clientCastlePartsStanding(d));
    return least;
  };
  EXPECT_LT(partsFell(a), 5u);
  EXPECT_LT(partsFell(b), 5u);

  // The end: one victory, one defeat, one duration, the kill counts swapped; both left the room
  // and kept the result on screen.
  const Dump& lastA = dumpAt(a, 41);
  const Dump& lastB = dumpAt(b, 41);
  EXPECT_EQ(lastA.scene(), "Online battle");
  EXPECT_EQ(lastB.scene(), "Online battle");
  EXPECT_TRUE(lastA.shown("Battle result panel"));
  EXPECT_TRUE(lastB.shown("Battle result panel"));
  EXPECT_EQ(lastA.text("Title"), "VICTORY");
  EXPECT_EQ(lastB.text("Title"), "DEFEAT");
  EXPECT_EQ(lastA.text("Duration"), lastB.text("Duration"));
  EXPECT_NE(lastA.text("Duration"), "00:00");
  EXPECT_EQ(lastA.text("Killed enemies"), lastB.text("Killed allies"));
  EXPECT_EQ(lastA.text("Killed allies"), lastB.text("Killed enemies"));
  EXPECT_NE(lastA.text("Killed enemies"), "0");
  EXPECT_FALSE(lastA.online().find("inRoom")->asBool());
  EXPECT_FALSE(lastB.online().find("inRoom")->asBool());

  // The second match: a new castle on each device, and both castles started on both (before the
  // runs end, one a little before the other).
  for (const Dump* d : {&dumpAt(a, 52), &dumpAt(b, 52)}) {
    EXPECT_EQ(d->scene(), "Online battle");
    EXPECT_EQ(d->online().find("players")->size(), 2u);
    const std::vector<const Value*> castles = d->withComponent("CastleMultiplayer");
    EXPECT_EQ(castles.size(), 2u);
    for (const Value* c : castles) {
      const Value* ui = c->find("components")->find("CastleMultiplayer")->find("gameUI");
      EXPECT_TRUE(ui && !ui->isNull()) << "the castle was initialised";
    }
  }
}

TEST_F(OnlineMatchProcessTest, APlayerWhoVanishesMidBattleSendsTheOtherBackToTheMenu) {
  auto alice = game("alice", menuScript("Alice", 1.5) + deployScript(7, 12, 2, 4), 30);
  auto bob = game("bob", menuScript("Bob", 3.0), 60);
  // Bob's process dies once his battle is under way, as his own dumps show (at most 20 s).
  auto battling = [&] {
    for (const Dump& d : dumps("bob"))
      if (d.scene() == "Online battle" && d.online().find("players")->size() == 2 && d.v.find("t")->asDouble() >= 8)
        return true;
    return false;
  };
  for (int i = 0; i < 40 && !battling(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(battling());
  bob->signal(SIGKILL);
  bob->waitForExit();
  ASSERT_EQ(alice->waitForExit(), 0) << alice->log();
  const std::vector<Dump> a = dumps("alice");
  ASSERT_FALSE(a.empty());
  bool battled = false;
  for (const Dump& d : a) battled |= d.scene() == "Online battle" && d.online().find("players")->size() == 2;
  EXPECT_TRUE(battled) << alice->log();
  EXPECT_EQ(a.back().scene(), "Start Menu") << alice->log();
  EXPECT_NE(alice->log().find("OnPlayerLeftRoom() Bob"), std::string::npos) << alice->log();
  EXPECT_TRUE(a.back().shown("Main panel"));
}

TEST_F(OnlineMatchProcessTest, TheServerDyingMidBattleSendsBothPlayersBackToTheirMenus) {
  auto alice = game("alice", menuScript("Alice", 1.5) + deployScript(7, 12, 2, 4), 24);
  auto bob = game("bob", menuScript("Bob", 3.0), 24);
  auto battling = [&](const std::string& who) {
    for (const Dump& d : dumps(who))
      if (d.scene() == "Online battle" && d.online().find("players")->size() == 2 && d.v.find("t")->asDouble() >= 8)
        return true;
    return false;
  };
  for (int i = 0; i < 40 && !(battling("alice") && battling("bob")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(battling("alice") && battling("bob"));
  server_.signal(SIGKILL);
  ASSERT_EQ(alice->waitForExit(), 0) << alice->log();
  ASSERT_EQ(bob->waitForExit(), 0) << bob->log();
  for (const std::string who : {"alice", "bob"}) {
    SCOPED_TRACE(who);
    const std::vector<Dump> ds = dumps(who);
    ASSERT_FALSE(ds.empty());
    EXPECT_EQ(ds.back().scene(), "Start Menu");
    EXPECT_TRUE(ds.back().shown("Main panel"));
    EXPECT_FALSE(ds.back().online().find("inRoom")->asBool());
    EXPECT_NE(ds.back().text("Server text").find("was lost"), std::string::npos) << ds.back().text("Server text");
  }
}

TEST_F(OnlineMatchProcessTest, OnALossySlowNetworkBothDevicesSeeTheSameResult) {
  // A server with its usual peer timeout (the fixture's is short, to see vanished players fast).
  ServerProcess server({"--port", "0", "--stats-interval", "0"});
  const uint16_t port = server.waitUntilListening().value_or(0);
  ASSERT_NE(port, 0) << server.log();
  // Every datagram each way: 150 ms late, one in ten lost, a few duplicated or overtaken.
  UdpFaultProxy network(port, {.loss = 0.1, .duplicate = 0.02, .reorder = 0.02,
                                .delay = std::chrono::milliseconds(150), .seed = 7});
  // Bob looks for a room once Alice's surely exists, even with the slow handshakes.
  auto alice = game("alice", menuScript("Alice", 1.5) + deployScript(10, 27, 1, 4), 45, network.port());
  auto bob = game("bob", menuScript("Bob", 5.0) + deployScript(10, 15, 2, -4), 45, network.port());
  ASSERT_EQ(alice->waitForExit(), 0) << alice->log();
  ASSERT_EQ(bob->waitForExit(), 0) << bob->log();
  EXPECT_GT(network.dropped(), 0u);
  const std::vector<Dump> a = dumps("alice");
  const std::vector<Dump> b = dumps("bob");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  const Dump& lastA = a.back();
  const Dump& lastB = b.back();
  ASSERT_TRUE(lastA.shown("Battle result panel")) << alice->log();
  ASSERT_TRUE(lastB.shown("Battle result panel")) << bob->log();
  EXPECT_EQ(lastA.text("Title"), "VICTORY");
  EXPECT_EQ(lastB.text("Title"), "DEFEAT");
  EXPECT_EQ(lastA.text("Duration"), lastB.text("Duration"));
  EXPECT_EQ(lastA.text("Killed enemies"), lastB.text("Killed allies"));
  EXPECT_EQ(lastA.text("Killed allies"), lastB.text("Killed enemies"));
}

}  // namespace
}  // namespace battlements::testing
