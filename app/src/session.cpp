/*
 * Builds and drives one run of the game. The constructor sets up the engine in dependency order:
 * asset roots first, then preferences, the scene source, the systems and the network client. The
 * engine owns all of these, and the session keeps plain pointers to the few that its accessors
 * hand out. After construction a mode may add its own system, then calls loadInitialScene() once
 * and step() for each frame.
 */
#include "session.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <set>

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
#include "game/menus/preference_notice.h"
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
  // A plain reference is enough: the store is an engine service, and services go after the
  // systems.
  engine::PreferenceStore& store_;
};

// An assets directory from the options still has the build's assets beside it, while an installed
// copy is used alone. With neither, the source and build trees serve together.
std::vector<std::filesystem::path> assetRoots(const Options& options) {
  if (!options.assetsDir.empty()) return {options.assetsDir, std::filesystem::path(BM_BUILD_ASSETS)};
  if (auto installed = engine::Assets::besideExecutable(BM_INSTALLED_ASSETS)) return {*installed};
  return {std::filesystem::path(BM_SOURCE_ASSETS), std::filesystem::path(BM_BUILD_ASSETS)};
}

}  // namespace

Session::Session(const Options& options, bool headless, engine::net::TransportFactory transport) : options_(options) {
  registerAllComponents();
  // The roots must be in place before loadBuildList() below reads the scene list.
  engine::Assets::setRoots(assetRoots(options));
  engine::EngineConfig config;
  config.seed = options.seed;
  config.screenWidth = options.screenWidth;
  config.screenHeight = options.screenHeight;
  engine_ = std::make_unique<engine::Engine>(config);
  engine::Engine& e = *engine_;
  engine::Engine::Scope scope(e);
  // The flag belongs to the process, not to this session: it is turned on here and never off.
  if (options.touchControls) game::Mobile::enabledOnThisDevice = true;

  preferences_ = &e.ownService(engine::PreferenceStore::open(
      options.prefsPath.empty() ? engine::PreferenceStore::defaultPath() : std::filesystem::path(options.prefsPath)));
  for (const PreferenceSetting& s : options.sets) {
    // isInt is asked before isNumber so that whole numbers keep their type: 3 is stored as an int,
    // 0.5 as a float, and the rest as strings.
    if (s.value.isInt()) preferences_->setInt(s.key, static_cast<int32_t>(s.value.asInt()));
    else if (s.value.isNumber()) preferences_->setFloat(s.key, static_cast<float>(s.value.asDouble()));
    else preferences_->setString(s.key, s.value.asString());
  }
  // Written now, before any system exists, so the values given on the command line do not wait for
  // the first frame's end.
  preferences_->flush();

  auto& files = e.ownService(std::make_unique<engine::SceneFiles>());
  // One object serves both scenes and templates; the engine owns it, so both pointers stay good
  // for the run.
  e.setSceneSource(&files);
  e.world().setTemplateSource(&files);
  e.setBuildList(engine::loadBuildList());
  input_ = &e.emplaceSystem<engine::InputSystem>();
  e.emplaceSystem<engine::ui::EventSystem>();
  e.emplaceSystem<engine::ui::UiSystem>();
  e.emplaceSystem<engine::PhysicsSystem>(e);
  e.emplaceSystem<engine::NavigationSystem>(e);
  e.emplaceSystem<engine::AnimationSystem>();
  e.emplaceSystem<engine::EffectsSystem>();
  e.adoptSystem(engine::AudioSystem::create(headless));
  // The room server is reached (or started in this process) only when the game connects.
  std::string why;
  std::optional<engine::net::ServerEndpoint> server;
  if (!options.server.empty()) server = engine::net::parseServerEndpoint(options.server, why);
  // A transport given by the caller skips this whole block, so no template list is loaded for it.
  if (!transport) {
    // A room server started here creates over the network only what the game's scenes declare.
    std::set<std::string, std::less<>> networkedTemplates;
    // A failure here is only logged: the session still starts, and single-player scenes are
    // unaffected by the return value.
    if (!engine::loadNetworkedTemplates(networkedTemplates, why))
      engine::log::error("no template can be created over the network: " + why);
    transport = engine::net::serverConnection(server, engine::net::kDefaultServerPort, std::move(networkedTemplates));
  }
  // Created before NetWorld, which is handed a reference to it.
  auto& client = e.ownService(std::make_unique<engine::net::NetClient>(std::move(transport)));
  client.setServerLabel(server ? options.server : "this machine, port " + std::to_string(engine::net::kDefaultServerPort));
  client_ = &client;
  e.emplaceSystem<engine::net::NetWorld>(e, client);
  e.emplaceSystem<game::PreferenceNotice>(*preferences_);
  // Added last, so that changes made by the systems above at the end of a frame are in the same
  // flush.
  e.emplaceSystem<PreferenceFlush>(*preferences_);
}

// The engine removes the objects first, then the systems, then the services.
Session::~Session() = default;

engine::InputState& Session::input() { return input_->state(); }
engine::PreferenceStore& Session::preferences() { return *preferences_; }
engine::net::NetClient& Session::netClient() { return *client_; }

void Session::addSystem(engine::System* system) { engine_->addSystem(system); }

bool Session::loadInitialScene() {
  const auto& list = engine_->buildList();
  // A scene named in the options wins over the build list, whose first entry is the default.
  const std::string name = !options_.scene.empty() ? options_.scene : (list.empty() ? "" : list.front());
  if (name.empty()) {
    engine::log::error("no scene to start: the build's scene list is empty");
    return false;
  }
  if (engine_->loadSceneNow(name)) return true;
  std::cerr << "battlements: the scene '" << name << "' could not be loaded\n";
  return false;
}

// The duration is passed on as given; limits are the caller's job, as in runWindow, which clamps
// it to 0.0005 to 0.1 seconds.
void Session::step(double frameSeconds) { engine_->step(frameSeconds); }

}  // namespace app
