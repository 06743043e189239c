#pragma once
// A small world for the menu components: an engine with input and physics, a preference store in
// memory, and recording stand-ins for the device, the adverts and sharing.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/preference_store.h"
#include "game/core/advertising_service.h"
#include "game/menus/device.h"
#include "game/menus/share_bridge.h"

namespace menus_test {

// Every request in the order made: "url <address>", "quit", "awake", "clipboard <text>",
// "notice <text>", "advert", "banner", "hide banner", "share <subject>|<text>|<title>".
struct Requests : game::Device, game::AdvertisingService, game::ShareBridge {
  std::vector<std::string> log;
  void openUrl(std::string_view a) override { log.push_back("url " + std::string(a)); }
  void quit() override { log.push_back("quit"); }
  void keepScreenAwake() override { log.push_back("awake"); }
  void copyToClipboard(std::string_view t) override { log.push_back("clipboard " + std::string(t)); }
  void showNotice(std::string_view t) override { log.push_back("notice " + std::string(t)); }
  void showFullScreenAdvert() override { log.push_back("advert"); }
  void showBanner() override { log.push_back("banner"); }
  void hideBanner() override { log.push_back("hide banner"); }
  void share(std::string_view s, std::string_view t, std::string_view title) override {
    log.push_back("share " + std::string(s) + "|" + std::string(t) + "|" + std::string(title));
  }
  size_t count(const std::string& entry) const;
};

// Scenes by name: every load succeeds with an empty scene, except those named in `missing`, and
// the names loaded are kept in order.
struct RecordedScenes : engine::SceneSource {
  std::vector<std::string> loaded;
  std::vector<std::string> missing;
  bool prepareScene(std::string_view name) override {
    return std::find(missing.begin(), missing.end(), name) == missing.end();
  }
  bool buildScene(engine::World&, std::string_view name, std::vector<engine::Object*>&) override {
    loaded.emplace_back(name);
    return true;
  }
};

class MenuWorld {
 public:
  MenuWorld();
  ~MenuWorld();

  engine::Engine& engine() { return engine_; }
  engine::World& world() { return engine_.world(); }
  engine::InputState& input() { return input_.state(); }
  engine::PreferenceStore& prefs() { return *prefs_; }
  Requests& requests() { return requests_; }
  // The scenes loaded so far, in order.
  const std::vector<std::string>& loaded() const { return scenes_.loaded; }
  // Loads of this scene fail, as for a scene the build does not have.
  void makeMissing(const std::string& scene) { scenes_.missing.push_back(scene); }

  // An empty object; created moments of components added later run at once.
  engine::Object* object(const std::string& name);
  void frames(int n, double dt = 1.0 / 60.0);
  // A camera at (0, 20, 0) looking straight down, and a button slab at `position`.
  void addCamera();
  engine::Object* addButton(const std::string& name, engine::Vec3 position);
  // Presses and releases the primary button over `target` (two frames); the release is the tap.
  void tap(const engine::Object& target);

 private:
  engine::Engine engine_;
  engine::InputSystem input_;
  std::unique_ptr<engine::PhysicsSystem> physics_;
  std::unique_ptr<engine::PreferenceStore> prefs_;
  Requests requests_;
  RecordedScenes scenes_;
};

}  // namespace menus_test
