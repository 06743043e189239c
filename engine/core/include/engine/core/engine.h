#pragma once
// The engine instance: world, clock, random numbers, scenes and the systems, stepped one frame at
// a time. Game code reaches it through the static facades (Time, Random, Scenes, Screen).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine {

// Builds scenes by name into the world (the data module reads them from files).
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  // Reads and checks the scene before the running one is cleared; false with a logged error when
  // it does not exist or is malformed, so that the running scene stays.
  virtual bool prepareScene(std::string_view name) = 0;
  // Creates the scene's objects (inside World::beginBuild/endBuild) and returns its roots in order;
  // false with a logged error when the scene cannot be built.
  virtual bool buildScene(World& world, std::string_view name, std::vector<Object*>& roots) = 0;
};

struct EngineConfig {
  uint64_t seed = 1;
  int screenWidth = 1280;
  int screenHeight = 720;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static Engine* currentOrNull();

  World& world() { return world_; }
  Clock& clock() { return clock_; }
  RandomGenerator& random() { return random_; }

  // Systems run in the order added; the engine does not own them.
  void addSystem(System* system);
  void removeSystem(System* system);

  // ---- scenes
  void setSceneSource(SceneSource* source) { sceneSource_ = source; }
  // The build order: index 0 is the scene the application opens.
  void setBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
  const std::vector<std::string>& buildList() const { return buildList_; }
  // Loads at the end of the current frame (or at once when no frame is running).
  void loadScene(std::string_view name);
  void loadScene(int buildIndex);
  // Loads now; false when the scene does not exist or fails to build (the old one stays).
  bool loadSceneNow(std::string_view name);
  const std::string& activeSceneName() const { return activeScene_; }
  int activeSceneIndex() const;
  bool loadPending() const { return !pendingScene_.empty(); }

  // ---- screen
  int screenWidth() const { return config_.screenWidth; }
  int screenHeight() const { return config_.screenHeight; }
  void setScreenSize(int width, int height);

  // One frame of `frameSeconds` real seconds.
  void step(double frameSeconds);
  bool inFrame() const { return inFrame_; }

 private:
  void runSystems(FramePhase phase);

  EngineConfig config_;
  World world_;
  Clock clock_;
  RandomGenerator random_;
  std::vector<System*> systems_;
  SceneSource* sceneSource_ = nullptr;
  std::vector<std::string> buildList_;
  std::string activeScene_;
  std::string pendingScene_;
  bool inFrame_ = false;
};

struct Scenes {
  static void load(std::string_view name) { Engine::current().loadScene(name); }
  static void load(int buildIndex) { Engine::current().loadScene(buildIndex); }
  static const std::string& activeName() { return Engine::current().activeSceneName(); }
  static int activeIndex() { return Engine::current().activeSceneIndex(); }
};

struct Screen {
  static int width() { return Engine::current().screenWidth(); }
  static int height() { return Engine::current().screenHeight(); }
};

}  // namespace engine
