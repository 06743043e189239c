#include "session.h"

#include <filesystem>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/data/scene_files.h"
#include "engine/input/input.h"
#include "engine/prefs/preference_store.h"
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
  std::unique_ptr<engine::PreferenceStore> preferences;
  std::unique_ptr<PreferenceFlush> flush;
};

Session::Session(const Options& options, bool headless) : options_(options) {
  (void)headless;
  registerAllComponents();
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
  e.addSystem(systems_->flush.get());
}

Session::~Session() {
  // Objects go before the systems they report to.
  engine_->world().clearScene();
  engine::PreferenceStore::setCurrent(nullptr);
  engine_.reset();
}

engine::InputState& Session::input() { return systems_->input.state(); }
engine::PreferenceStore& Session::preferences() { return *systems_->preferences; }

void Session::addSystem(engine::System* system) { engine_->addSystem(system); }

bool Session::loadInitialScene() {
  const auto& list = engine_->buildList();
  const std::string name = !options_.scene.empty() ? options_.scene : (list.empty() ? "" : list.front());
  if (name.empty()) {
    engine::log::error("no scene to start: the build's scene list is empty");
    return false;
  }
  return engine_->loadSceneNow(name);
}

void Session::step(double frameSeconds) { engine_->step(frameSeconds); }

}  // namespace app
