// The online menu on one device: the name screen, matchmaking that cannot make a room, and a
// server that cannot be reached. The player is told, and the battle button comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/engine.h"
#include "engine/net/enet_client_transport.h"
#include "engine/net/in_process_network.h"
#include "engine/net/world/net_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_components.h"
#include "game/online/main_menu.h"
#include "online_ui_fixture.h"

namespace {

using online_test::textOf;

class MainMenuTest : public ::testing::Test {
 protected:
  // Builds the client, the network world and a menu wired to its objects, then runs one frame. A
  // test may call it again for a second start, after clearing the scene. An empty storedName
  // writes nothing, so a name stored earlier in the test stays in prefs_.
  void open(engine::net::TransportFactory transport, const std::string& storedName = "") {
    // It was also built on *client_, which the next line replaces, so it has to go first.
    net_.reset();  // one service per engine at a time
    client_ = std::make_unique<engine::net::NetClient>(std::move(transport));
    client_->setServerLabel("the test server");
    net_ = std::make_unique<engine::net::NetWorld>(engine_, *client_);
    // The store is handed over as a raw pointer and has to be current before the menu is shown.
    // TearDown sets it back to null because prefs_ dies with the fixture.
    engine::PreferenceStore::setCurrent(prefs_.get());
    if (!storedName.empty()) prefs_->setString("Username", storedName);
    engine::World& w = engine_.world();
    engine::Object* o = w.create("Online menu");
    o->setShown(false);  // shown below, once its references are set, as a scene load does
    menu_ = o->add<game::MainMenu>();
    menu_->nameLabel = online_test::textObject(w, "Name label");
    menu_->nameScreen = w.create("Name screen");
    // The input is a child of the name screen, so hiding the screen takes the input with it.
    engine::Object* input = w.create("Name input", menu_->nameScreen.get());
    input->add<engine::ui::InputField>();
    menu_->nameInput = input;
    menu_->mainUI = w.create("Main panel");
    menu_->serverText = online_test::textObject(w, "Server text");
    o->setShown(true);
    step();
  }
  // Order matters: the scene is cleared while the network world still exists, and the network
  // world goes before the client it was built on.
  void TearDown() override {
    engine::PreferenceStore::setCurrent(nullptr);
    engine_.world().clearScene();
    net_.reset();
    client_.reset();
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine_.step(1.0 / 60);
  }
  // Only fills in the field, as typing would. The name is taken when the test calls SubmitName.
  void typeName(const std::string& name) { menu_->nameInput->get<engine::ui::InputField>()->setText(name); }

  // The network outlives the clients connected through it.
  engine::net::InProcessNetwork& network(engine::net::ServerSettings settings = {}) {
    network_ = std::make_unique<engine::net::InProcessNetwork>(settings);
    return *network_;
  }

  // Members are destroyed in reverse order, so the engine declared first goes last, and network_
  // stands above client_ so that it outlives it.
  engine::Engine engine_;
  std::unique_ptr<engine::net::InProcessNetwork> network_;
  std::unique_ptr<engine::PreferenceStore> prefs_ = engine::PreferenceStore::inMemory();
  std::unique_ptr<engine::net::NetClient> client_;
  std::unique_ptr<engine::net::NetWorld> net_;
  game::MainMenu* menu_ = nullptr;
};

TEST_F(MainMenuTest, TheNameScreenTakesANonEmptyNameOnceAndTheNextStartSkipsIt) {
  engine::net::InProcessNetwork& net = network();
  open(net.device(0));
  EXPECT_TRUE(menu_->nameScreen->shownSelf());
  EXPECT_EQ(textOf(menu_->serverText), "Server: the test server");
  // The input is still empty here, so the screen has to stay and nothing may be stored.
  menu_->SubmitName();
  EXPECT_TRUE(menu_->nameScreen->shownSelf()) << "an empty name does nothing";
  EXPECT_EQ(prefs_->getString("Username"), "");
  typeName("Alice");
  menu_->SubmitName();
  EXPECT_FALSE(menu_->nameScreen->shownSelf());
  EXPECT_EQ(prefs_->getString("Username"), "Alice");
  EXPECT_EQ(textOf(menu_->nameLabel), "Alice");
  EXPECT_EQ(client_->nickname(), "Alice");

  // Removes the first menu before open() makes another. prefs_ is kept, as between two starts of
  // the game, but "Bob" now overwrites "Alice" in it.
  engine_.world().clearScene();
  open(net.device(1), "Bob");
  EXPECT_FALSE(menu_->nameScreen->shownSelf());
  EXPECT_EQ(textOf(menu_->nameLabel), "Bob");
  EXPECT_EQ(client_->nickname(), "Bob");
}

TEST_F(MainMenuTest, ARoomThatCannotBeMadeBringsTheBattleButtonBack) {
  engine::net::ServerSettings settings;
  // With room for none, the server can be reached but no room can be made, which separates this
  // failure from a failed connection.
  settings.maxRooms = 0;
  open(network(settings).device(0), "Alice");
  menu_->Battle();
  // Checked before a frame has run: Battle() itself hides the panel and sets the flag.
  EXPECT_FALSE(menu_->mainUI->shownSelf()) << "hidden while connecting";
  EXPECT_TRUE(menu_->isConnecting);
  // Ten frames are enough for the in-process server's refusal to come back; no real time has to
  // pass.
  step(10);
  EXPECT_TRUE(menu_->mainUI->shownSelf());
  EXPECT_FALSE(menu_->isConnecting);
  EXPECT_FALSE(client_->inRoom());
  EXPECT_NE(textOf(menu_->serverText).find("No room could be made"), std::string::npos) << textOf(menu_->serverText);
}

TEST_F(MainMenuTest, AServerThatCannotBeReachedIsNamedAndTheBattleButtonComesBack) {
  // Nothing listens on this loopback port; the attempt gives up after half a second.
  open(engine::net::enetTransportTo(engine::net::ServerEndpoint{"127.0.0.1", 9}, 500), "Alice");
  menu_->Battle();
  // The attempt's timeout runs in real time, which stepping frames does not advance, hence the
  // sleep. 300 rounds of 10 ms allow at least 3 seconds against a timeout of 500 ms, and the loop
  // ends as soon as the panel is back.
  for (int i = 0; i < 300 && !menu_->mainUI->shownSelf(); ++i) {
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(menu_->mainUI->shownSelf());
  EXPECT_FALSE(menu_->isConnecting);
  // The message uses the label that open() gave the client, not the address that was tried.
  EXPECT_EQ(textOf(menu_->serverText), "No server can be reached at the test server");
}

}  // namespace
