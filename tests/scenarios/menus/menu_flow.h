#pragma once
// One run of the game in this process, driven as a player would: the real scenes (or those of an
// assets folder of the test's own), a fresh preference file, and taps that go through the main
// camera onto the 3D buttons.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "session.h"

namespace engine {
class Object;
}

namespace menus_flow {

inline constexpr double kFrameSeconds = 1.0 / 60.0;

class MenuFlow {
 public:
  // `assetsDir` empty: the game's own assets. `touch`: as `--touch` on the command line. The first
  // scene loads in start(), so that a test can write preferences as an earlier run would have left them.
  explicit MenuFlow(std::string firstScene, std::string assetsDir = {}, bool touch = false);
  ~MenuFlow();

  app::Session& session() { return *session_; }
  engine::PreferenceStore& prefs() { return session_->preferences(); }
  bool start();
  const std::string& scene();

  void run(double seconds);
  void frame();
  // Presses over the object's screen point and releases in the next frame; the release is the tap.
  // False when no shown object has that name or there is no main camera.
  bool tap(std::string_view objectName);
  void setBackKey(bool down);

  // Any object of the scene, shown or not, by its path of names.
  engine::Object* find(std::string_view path);
  size_t countNamed(std::string_view name);
  bool logged(std::string_view text) const;

 private:
  std::filesystem::path dir_;
  std::unique_ptr<app::Session> session_;
  std::vector<std::string> log_;
  engine::log::Sink previousSink_;
};

// A copy of the game's assets in a fresh folder, for tests that swap one scene for their own.
// Removed with the object.
class AssetsCopy {
 public:
  AssetsCopy();
  ~AssetsCopy();
  const std::filesystem::path& root() const { return root_; }
  void writeScene(std::string_view name, std::string_view json);
  // Takes a scene out of the copy, so that loading it fails as a missing scene does.
  void removeScene(std::string_view name);

 private:
  std::filesystem::path root_;
};

// The first material's alpha of an object's renderer; -1 without one.
float alpha(const engine::Object& object);

// The clips of the looping sounds playing now: the music.
std::vector<std::string> loopsPlaying(MenuFlow& flow);

}  // namespace menus_flow
