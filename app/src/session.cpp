#include "session.h"

#include <filesystem>
#include <iostream>

#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/data/scene_files.h"
#include "engine/fx/effects_system.h"
#include "engine/input/input.h"
#include "engine/nav/navigation_system.h"
#include "engine/net/net_client.h"
#include "engine/net/server_connection.h"
#include "engine/net/server_endpoint.h"
#include "engine/net/world/net_world.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"
#include "game/controls/mobile.h"
#include "modules.h"

namespace app {
namespace {

// Writes the frame's preference changes once, after everything else in the frame.
class PreferenceFlush : public engine::System {
 public:
  explicit PreferenceFlush(engine::PreferenceStore& store) : store_(store) {}
  void runPhase(engine::FramePhase phase, engine::Engine&) override {
    if (phase == engine::FramePhase::EndOfFrame) store_.flush();
  }

 private:
  engine::PreferenceStore& store_;
};

std::vector<std::filesystem::path> assetRoots(const Options& options) {
  if (!options.assetsDir.empty()) return {options.assetsDir, std::filesystem::path(BM_BUILD_ASSETS)};
  return {std::filesystem::path(BM_SOURCE_ASSETS), std::filesystem::path(BM_BUILD_ASSETS)};
}

}  // namespace

struct Session::Systems {
  engine::SceneFiles files;
  engine::InputSystem input;
  std::unique_ptr<engine::PhysicsSystem> physics;
  std::unique_ptr<engine::NavigationSystem> navigation;
  engine::AnimationSystem animation;
  engine::EffectsSystem effects;
  std::unique_ptr<engine::AudioSystem> audio;
  engine::ui::EventSystem events;
  engine::ui::UiSystem ui;
  std::unique_ptr<engine::net::NetClient> client;
  std::unique_ptr<engine::net::NetWorld> net;
  std::unique_ptr<engine::PreferenceStore> preferences;
  std::unique_ptr<PreferenceFlush> flush;
};

Session::Session(const Options& options, bool headless) : options_(options) {
  registerAllComponents();
  if (options.touchControls) game::Mobile::enabledOnThisDevice = true;
  engine::Assets::setRoots(assetRoots(options));
  engine::EngineConfig config;
  config.seed = options.seed;
  config.screenWidth = options.screenWidth;
  config.screenHeight = options.screenHeight;
  engine_ = std::make_unique<engine::Engine>(config);
  systems_ = std::make_unique<Systems>();

  systems_->preferences = engine::PreferenceStore::open(
      options.prefsPath.empty() ? engine::PreferenceStore::defaultPath() : std::filesystem::path(options.prefsPath));
  engine::PreferenceStore::setCurrent(systems_->preferences.get());
  for (const PreferenceSetting& s : options.sets) {
    if (s.value.isInt()) systems_->preferences->setInt(s.key, static_cast<int32_t>(s.value.asInt()));
    else if (s.value.isNumber()) systems_->preferences->setFloat(s.key, static_cast<float>(s.value.asDouble()));
    else systems_->preferences->setString(s.key, s.value.asString());
  }
  systems_->preferences->flush();
  systems_->flush = std::make_unique<PreferenceFlush>(*systems_->preferences);

  engine::Engine& e = *engine_;
  e.setSceneSource(&systems_->files);
  e.world().setTemplateSource(&systems_->files);
  e.setBuildList(engine::loadBuildList());
  e.addSystem(&systems_->input);
  e.addSystem(&systems_->events);
  e.addSystem(&systems_->ui);
  systems_->physics = std::make_unique<engine::PhysicsSystem>(e);
  systems_->navigation = std::make_unique<engine::NavigationSystem>(e);
  e.addSystem(&systems_->animation);
  e.addSystem(&systems_->effects);
  systems_->audio = engine::AudioSystem::create(headless);
  e.addSystem(systems_->audio.get());
  // The room server is reached (or started in this process) only when the game connects.
  std::string why;
  std::optional<engine::net::ServerEndpoint> server;
  if (!options.server.empty()) server = engine::net::parseServerEndpoint(options.server, why);
  systems_->client = std::make_unique<engine::net::NetClient>(engine::net::serverConnection(server));
  systems_->client->setServerLabel(server ? options.server
                                          : "this machine, port " + std::to_string(engine::net::kDefaultServerPort));
  systems_->net = std::make_unique<engine::net::NetWorld>(e, *systems_->client);
  e.addSystem(systems_->flush.get());
}

Session::~Session() {
  // Objects go before the systems they report to, and the systems before the engine.
  engine_->world().clearScene();
  engine::PreferenceStore::setCurrent(nullptr);
  systems_.reset();
  engine_.reset();
}

engine::InputState& Session::input() { return systems_->input.state(); }
engine::PreferenceStore& Session::preferences() { return *systems_->preferences; }
engine::net::NetClient& Session::netClient() { return *systems_->client; }

void Session::addSystem(engine::System* system) { engine_->addSystem(system); }

bool Session::loadInitialScene() {
  const auto& list = engine_->buildList();
  const std::string name = !options_.scene.empty() ? options_.scene : (list.empty() ? "" : list.front());
  if (name.empty()) {
    engine::log::error("no scene to start: the build's scene list is empty");
    return false;
  }
  if (engine_->loadSceneNow(name)) return true;
  std::cerr << "battlements: the scene '" << name << "' could not be loaded\n";
  return false;
}

void Session::step(double frameSeconds) { engine_->step(frameSeconds); }

}  // namespace app
