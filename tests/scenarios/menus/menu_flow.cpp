/*
 * Runs a headless game session for the menu tests and feeds it input as a player's device would. A
 * MenuFlow sets up a fresh folder, a log sink and a session, and loads its first scene only in
 * start(). Taps and keys are queued on the session's input and take effect when frame() steps the
 * game, so time passes only through frame(), run() and tap(). AssetsCopy gives a session scenes
 * that a test may replace or remove, and must outlive that session.
 */
#include "menu_flow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/render/mesh_renderer.h"

namespace menus_flow {
namespace fs = std::filesystem;

namespace {

// Builds the name from purpose, process id and test, so parallel test processes stay apart.
// Parameterised tests have slashes in their names, as in "SavedLevels/LevelMapLocks", which would
// nest folders and so become underscores. It needs a running test, as there is no test info
// outside one. A second call with the same purpose in one test empties the first one's folder.
fs::path freshFolder(std::string_view purpose) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "bm_" + std::string(purpose) + "_" + std::to_string(::getpid()) + "_" + test->test_suite_name() +
                     "_" + test->name();
  std::replace(name.begin(), name.end(), '/', '_');
  const fs::path dir = fs::temp_directory_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace

MenuFlow::MenuFlow(std::string firstScene, std::string assetsDir, bool touch) : dir_(freshFolder("menus")) {
  // A new session is a new game with class-wide values of its own; only the platform layer is shared.
  engine::Platform::reset();
  // Installed before the session exists, so that lines logged while it is built are kept too. The
  // sink holds `this`, so the object must stay where it is until the destructor restores the
  // previous sink.
  previousSink_ = engine::log::setSink([this](engine::LogLevel, std::string_view line) { log_.emplace_back(line); });

  app::Options options;
  options.mode = app::Options::Mode::Headless;
  options.scene = std::move(firstScene);
  options.prefsPath = (dir_ / "prefs.sqlite").string();
  options.assetsDir = std::move(assetsDir);
  options.touchControls = touch;
  session_ = std::make_unique<app::Session>(options, true);
}

MenuFlow::~MenuFlow() {
  // The session goes first: it may still log into log_ through the sink, and its preference file
  // lies in the folder removed below.
  session_.reset();
  engine::log::setSink(previousSink_);
  engine::Platform::reset();
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

bool MenuFlow::start() { return session_->loadInitialScene(); }

const std::string& MenuFlow::scene() { return session_->engine().activeSceneName(); }

void MenuFlow::run(double seconds) {
  // Rounds to whole frames, so 0.4 s is 24 steps even if the division lands just below 24. Less
  // than half a frame gives no step at all.
  for (long i = std::lround(seconds / kFrameSeconds); i > 0; --i) frame();
}

void MenuFlow::frame() { session_->step(kFrameSeconds); }

// Aims at the object's centre and lets the game decide what lies under that point, so something in
// front can take the tap. Each call uses up two frames, which count towards any delay a test
// measures.
bool MenuFlow::tap(std::string_view objectName) {
  const engine::Object* target = session_->engine().world().findByName(objectName);
  const engine::Camera* camera = engine::Camera::main();
  if (!target || !camera) return false;
  const engine::Vec3 screen = camera->worldToScreenPoint(target->position());
  session_->input().queuePointer({screen.x, screen.y});
  session_->input().queueMouseButton(0, true);
  frame();
  session_->input().queueMouseButton(0, false);
  frame();
  return true;
}

// Only queues the change: the game sees it at the next frame, and the key stays down until a call
// with false.
void MenuFlow::setBackKey(bool down) { session_->input().queueKey("escape", down); }

engine::Object* MenuFlow::find(std::string_view path) { return session_->engine().world().findByPath(path); }

size_t MenuFlow::countNamed(std::string_view name) {
  const auto all = session_->engine().world().allObjects();
  return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](engine::Object* o) { return o->name() == name; }));
}

// Matches any part of any line since construction, so a line from an earlier scene counts as well.
bool MenuFlow::logged(std::string_view text) const {
  return std::any_of(log_.begin(), log_.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

AssetsCopy::AssetsCopy() : root_(freshFolder("assets")) {
  fs::copy(fs::path(BM_SOURCE_DIR) / "assets", root_, fs::copy_options::recursive);
}

AssetsCopy::~AssetsCopy() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void AssetsCopy::writeScene(std::string_view name, std::string_view json) {
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // session reads it. An existing scene of that name is overwritten.
  std::ofstream(root_ / "scenes" / (std::string(name) + ".json"), std::ios::trunc) << json;
}

void AssetsCopy::removeScene(std::string_view name) { fs::remove(root_ / "scenes" / (std::string(name) + ".json")); }

float alpha(const engine::Object& object) {
  const auto* renderer = object.get<engine::MeshRenderer>();
  return renderer ? renderer->color().a : -1;
}

// Lists one entry per playing source, so a clip played by two sources appears twice and doubled
// music can be noticed.
std::vector<std::string> loopsPlaying(MenuFlow& flow) {
  std::vector<std::string> clips;
  for (engine::Object* o : flow.session().engine().world().allObjects())
    for (const auto& c : o->components())
      if (const auto* source = dynamic_cast<const engine::AudioSource*>(c.get()); source && source->loop && source->isPlaying())
        clips.push_back(source->clip());
  return clips;
}

}  // namespace menus_flow
