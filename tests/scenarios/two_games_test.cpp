// Two whole games in one process, each an engine with its own scenes, systems, services and
// class-wide values, in one room of the in-process network and stepped alternately: neither sees
// the other's objects, handles, cameras, gold or preferences.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/camera/camera.h"
#include "engine/core/assets.h"
#include "engine/core/binding.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/data/scene_files.h"
#include "engine/fx/effects_system.h"
#include "engine/input/input.h"
#include "engine/nav/navigation_system.h"
#include "engine/net/in_process_network.h"
#include "engine/net/world/net_world.h"
#include "engine/net/world/network_identity.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"
#include "game/campaign/character_manager.h"
#include "game/campaign/manager.h"
#include "modules.h"

namespace {

using engine::Engine;
using engine::Object;
using engine::ObjectRef;

// Seconds handed to an engine for one step, so frame counts turn into time: frames(30) gives each
// engine half a second.
constexpr double kFrame = 1.0 / 60;

// One game as the application sets it up, with its service client on the in-process network.
class Game {
 public:
  Game(engine::net::InProcessNetwork& network, int device, const std::string& level) {
    // Makes this engine the current one until the constructor returns. Class-wide values such as
    // Camera::main() and CharacterManager::gold are looked up through the current engine, so
    // whatever the scene load sets lands in this game and not in the one built before it.
    Engine::Scope scope(engine_);
    app::registerAllComponents();
    prefs_ = &engine_.ownService(engine::PreferenceStore::inMemory());
    // Stored before scene1 loads, so the level is already in place for anything that reads it
    // while loading. The games get "1" and "2", which the first test reads back to tell the two
    // stores apart.
    prefs_->setString("CurrentLevel", level);
    auto& files = engine_.ownService(std::make_unique<engine::SceneFiles>());
    // One SceneFiles object serves both the scenes and the templates. The engine owns it, so the
    // plain pointers stay valid.
    engine_.setSceneSource(&files);
    engine_.world().setTemplateSource(&files);
    input_ = &engine_.emplaceSystem<engine::InputSystem>();
    engine_.emplaceSystem<engine::ui::EventSystem>();
    engine_.emplaceSystem<engine::ui::UiSystem>();
    engine_.emplaceSystem<engine::PhysicsSystem>(engine_);
    engine_.emplaceSystem<engine::NavigationSystem>(engine_);
    engine_.emplaceSystem<engine::AnimationSystem>();
    engine_.emplaceSystem<engine::EffectsSystem>();
    engine_.adoptSystem(engine::AudioSystem::create(true));
    client_ = &engine_.ownService(std::make_unique<engine::net::NetClient>(network.device(device)));
    net_ = &engine_.emplaceSystem<engine::net::NetWorld>(engine_, *client_);
    client_->setSendRate(0);
    // The way into a room: once connected, try a random one, and create one when that fails. The
    // first game to connect finds none and creates it; the second then joins it. The handler
    // captures this, so a Game must stay at its address, which is why the fixture holds it by
    // unique_ptr.
    client_->subscribe([this](const engine::net::NetEvent& e) {
      if (std::holds_alternative<engine::net::events::ConnectedToMaster>(e)) client_->joinRandomRoom();
      if (std::holds_alternative<engine::net::events::RandomJoinFailed>(e)) client_->createRoom();
    });
    // Kept for SetUp to check, because a fatal gtest assertion cannot be used in a constructor.
    loaded_ = engine_.loadSceneNow("scene1");
    // The same networked template in both games, as their scenes would declare it.
    engine_.world().makeTemplateRoot("Beacon")->add<engine::net::NetworkIdentity>();
  }

  bool loaded() const { return loaded_; }
  Engine& engine() { return engine_; }
  engine::World& world() { return engine_.world(); }
  engine::net::NetClient& client() { return *client_; }
  engine::net::NetWorld& net() { return *net_; }
  engine::PreferenceStore& prefs() { return *prefs_; }
  Object* manager() { return world().findByName("Manager"); }

  // Runs under whichever scope is open: frames() calls it with none, and tap() steps the other
  // game while this one's scope is still open. The tests count on Engine::step to work on its own
  // engine regardless.
  void step() { engine_.step(kFrame); }
  // Runs an operation by component and name on this game's Manager object. The caller opens this
  // engine's scope first. A failed ASSERT_TRUE leaves only this helper, so the test is marked
  // failed but carries on.
  void call(const std::string& component, const std::string& op, std::vector<engine::Value> args = {}) {
    std::string error;
    ASSERT_TRUE(engine::invokeOperation(*manager(), component, op, args, error)) << error;
  }
  // A left click on the field at a world point as this game's main camera sees it; the other
  // game steps in between, as it would on a device of its own.
  void tap(const engine::Vec3& point, Game& other) {
    Engine::Scope scope(engine_);
    // Projected once, so the press and the release happen at the same screen point even if the
    // camera moves between them.
    const engine::Vec3 s = engine::Camera::main()->worldToScreenPoint(point);
    input_->state().queuePointer({s.x, s.y});
    input_->state().queueMouseButton(0, true);
    step();
    other.step();
    // Released only after a full step of both games, so the press and the release reach this game
    // in different frames.
    input_->state().queueMouseButton(0, false);
    step();
    other.step();
  }

 private:
  // Declared first and so destroyed last. The pointers below own nothing; they point at systems
  // and services held by this engine.
  Engine engine_;
  engine::InputSystem* input_ = nullptr;
  engine::PreferenceStore* prefs_ = nullptr;
  engine::net::NetClient* client_ = nullptr;
  engine::net::NetWorld* net_ = nullptr;
  bool loaded_ = false;
};

class TwoGames : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the games are built, since their constructors load a scene.
    engine::Assets::setRoots({std::string(BM_SOURCE_DIR) + "/assets", std::string(BM_BINARY_DIR) + "/assets"});
    a_ = std::make_unique<Game>(network_, 0, "1");
    b_ = std::make_unique<Game>(network_, 1, "2");
    ASSERT_TRUE(a_->loaded() && b_->loaded());
    // A gets three frames alone to start its own room, so that B's random join has one to find.
    // Connecting both at once could leave each in a room of its own.
    a_->client().connect("1");
    frames(3);
    b_->client().connect("1");
    // Stops as soon as both are in a room, or gives up after 20 frames and lets the assertion
    // below report it.
    for (int i = 0; i < 20 && !(a_->client().inRoom() && b_->client().inRoom()); ++i) frames(1);
    ASSERT_TRUE(a_->client().inRoom() && b_->client().inRoom());
    ASSERT_EQ(a_->client().roomName(), b_->client().roomName()) << "one room for both";
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      a_->step();
      b_->step();
    }
  }

  // Declared before the games so that it outlives them: their clients use devices taken from it.
  engine::net::InProcessNetwork network_;
  std::unique_ptr<Game> a_;
  std::unique_ptr<Game> b_;
};

TEST_F(TwoGames, NeitherSeesTheOthersObjectsHandlesCamerasGoldOrPreferences) {
  // A starts its battle and deploys three swordsmen; B stays at its start panel.
  a_->step();
  {
    Engine::Scope scope(a_->engine());
    a_->call("Manager", "startGame");
  }
  for (int i = 0; i < 30; ++i) frames(1);
  int goldOfB = 0;
  {
    Engine::Scope scope(b_->engine());
    // Read after A has started but before A buys anything, so an unchanged value later shows that
    // A's spending stayed in A.
    goldOfB = game::CharacterManager::gold;
  }
  // Three taps at x = 40, six units apart in z. Each one selects unit 0 again and should place one
  // swordsman, hence the three knights expected below.
  for (float z : {-6.0f, 0.0f, 6.0f}) {
    {
      Engine::Scope scope(a_->engine());
      a_->call("CharacterManager", "selectUnit", {0});
    }
    a_->tap({40, 0, z}, *b_);
  }
  frames(30);

  // Declared outside both scopes so that the very same handles can be read under A, then under B,
  // then under A again.
  ObjectRef cameraOfA, managerOfA, markerOfA;
  {
    Engine::Scope scope(a_->engine());
    EXPECT_EQ(a_->world().findAllWithTag("Knight").size(), 3u);
    EXPECT_LT(game::CharacterManager::gold, game::CharacterManager::startGold) << "A paid for its troops";
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
    ASSERT_NE(engine::Camera::main(), nullptr);
    EXPECT_EQ(&engine::Camera::main()->object().world(), &a_->world());
    cameraOfA = &engine::Camera::main()->object();
    managerOfA = a_->manager();
    markerOfA = game::CharacterManager::target.get();
    ASSERT_TRUE(markerOfA) << "A's click marker";
    // Written in A alone. B never sets this key, so its getInt below must give 0.
    engine::PreferenceStore::current().setInt("onlyInA", 1);
    EXPECT_EQ(engine::PreferenceStore::current().getString("CurrentLevel"), "1");
  }
  {
    Engine::Scope scope(b_->engine());
    EXPECT_TRUE(b_->world().findAllWithTag("Knight").empty());
    EXPECT_EQ(game::CharacterManager::gold, goldOfB) << "A's spending is not B's";
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0) << "B's start panel holds its own clock";
    ASSERT_NE(engine::Camera::main(), nullptr);
    EXPECT_EQ(&engine::Camera::main()->object().world(), &b_->world());
    // The handles were filled in A's scope and nothing clears them. They read empty here only
    // because B is the current engine, as the last block confirms by reading them again in A.
    EXPECT_FALSE(cameraOfA) << "A's handles read empty in B";
    EXPECT_FALSE(managerOfA);
    EXPECT_FALSE(markerOfA);
    EXPECT_NE(b_->manager(), nullptr) << "B has a manager of its own";
    ASSERT_TRUE(game::CharacterManager::target) << "B's click marker";
    // A marker that merely exists could still be A's, so its world is compared as well.
    EXPECT_EQ(&game::CharacterManager::target->world(), &b_->world());
    EXPECT_EQ(engine::PreferenceStore::current().getInt("onlyInA"), 0);
    EXPECT_EQ(engine::PreferenceStore::current().getString("CurrentLevel"), "2");
  }
  {
    Engine::Scope scope(a_->engine());
    EXPECT_TRUE(cameraOfA && managerOfA && markerOfA) << "and resolve again in A";
  }
}

TEST_F(TwoGames, ANetworkedCreationGivesEachGameACopyOfItsOwn) {
  Object* mine = nullptr;
  {
    Engine::Scope scope(a_->engine());
    mine = a_->net().instantiate("Beacon", {1, 0, 2}, engine::identityRotation());
  }
  ASSERT_TRUE(mine);
  // Built with no scope open; whether it resolves is decided later, by the engine that is current
  // when it is read.
  const ObjectRef original(mine);
  // The id is what the two games share: each NetWorld finds its own object under it.
  const auto id = mine->get<engine::net::NetworkIdentity>()->networkId();
  frames(3);
  Object* copy = b_->net().find(id);
  ASSERT_TRUE(copy) << "delivered to B between its frames";
  EXPECT_NE(copy, mine);
  EXPECT_EQ(&copy->world(), &b_->world());
  EXPECT_FALSE(copy->get<engine::net::NetworkIdentity>()->isMine());
  // The same id still leads to the original in A, so B's copy has not taken its place.
  EXPECT_EQ(a_->net().find(id), mine);
  {
    Engine::Scope scope(b_->engine());
    EXPECT_FALSE(original) << "A's object is not reachable from B";
    EXPECT_TRUE(ObjectRef(copy));
  }
  {
    Engine::Scope scope(a_->engine());
    EXPECT_TRUE(original);
    // The mirror of the check in B: a handle to B's copy resolves in B and reads empty in A.
    EXPECT_FALSE(ObjectRef(copy));
  }
}

}  // namespace
