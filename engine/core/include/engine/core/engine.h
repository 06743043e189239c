#pragma once
// The engine instance: one self-contained game with its world, clock, random numbers, scenes,
// systems, services and class-wide values, stepped one frame at a time. Game code reaches it
// through the static facades (Time, Random, Scenes, Screen, Input, Physics, Camera::main...),
// which answer for the engine running the calling code: an engine makes itself the thread's
// current one whenever it runs its objects' code, and restores the previous one afterwards.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/class_wide.h"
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

  // The engine running the calling code on this thread: the one inside whose step, scene load or
  // Scope the call is made, else the one made last on this thread that still exists.
  static Engine& current();
  static Engine* currentOrNull();

  // Runs code in an engine: it is the current one until the scope ends, then the previous one is.
  class Scope {
   public:
    explicit Scope(Engine& engine);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Engine* previous_;
  };

  World& world() { return world_; }
  const World& world() const { return world_; }
  Clock& clock() { return clock_; }
  RandomGenerator& random() { return random_; }
  ClassWideStore& classWide() { return classWide_; }

  // ---- systems: they run in the order added
  // Borrowed: the caller keeps it alive and removes it (or destroys it) before the engine goes.
  void addSystem(System* system);
  void removeSystem(System* system);
  // Owned: made here, destroyed with the engine after its objects. A system whose constructor
  // adds itself to the engine is not added twice.
  template <class T, class... Args>
  T& emplaceSystem(Args&&... args);
  template <class T>
  T& adoptSystem(std::unique_ptr<T> system);
  // The system of type T (or derived from it) added last; null when there is none.
  template <class T>
  T* system() const;

  // ---- services: one object per type (preference store, advertising, device...), found by type
  // Borrowed; null removes it (an owned one of the type is destroyed).
  template <class T>
  void setService(T* service);
  template <class T>
  T& ownService(std::unique_ptr<T> service);
  template <class T>
  T* service() const;
  // The service of type T, else one made by `make` on first use and owned from then on.
  template <class T, class Make>
  T& serviceOr(Make&& make);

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

  struct ServiceSlot {
    void* pointer = nullptr;
    std::shared_ptr<void> owned;
  };
  void* findSystem(std::type_index type, void* (*cast)(System*)) const;

  Engine* madeOver_;  // the current engine when this one was made
  EngineConfig config_;
  World world_;
  Clock clock_;
  RandomGenerator random_;
  ClassWideStore classWide_;
  std::vector<System*> systems_;
  std::vector<std::unique_ptr<System>> ownedSystems_;
  mutable std::unordered_map<std::type_index, System*> systemByType_;
  std::unordered_map<std::type_index, ServiceSlot> services_;
  SceneSource* sceneSource_ = nullptr;
  std::vector<std::string> buildList_;
  std::string activeScene_;
  std::string pendingScene_;
  bool inFrame_ = false;
};

template <class T, class... Args>
T& Engine::emplaceSystem(Args&&... args) {
  return adoptSystem(std::make_unique<T>(std::forward<Args>(args)...));
}

template <class T>
T& Engine::adoptSystem(std::unique_ptr<T> system) {
  T& ref = *system;
  addSystem(&ref);
  ownedSystems_.push_back(std::move(system));
  return ref;
}

template <class T>
T* Engine::system() const {
  return static_cast<T*>(findSystem(typeid(T), [](System* s) -> void* { return dynamic_cast<T*>(s); }));
}

template <class T>
void Engine::setService(T* service) {
  if (service) services_[typeid(T)] = ServiceSlot{service, nullptr};
  else services_.erase(typeid(T));
}

template <class T>
T& Engine::ownService(std::unique_ptr<T> service) {
  T& ref = *service;
  services_[typeid(T)] = ServiceSlot{&ref, std::shared_ptr<T>(std::move(service))};
  return ref;
}

template <class T>
T* Engine::service() const {
  auto it = services_.find(typeid(T));
  return it == services_.end() ? nullptr : static_cast<T*>(it->second.pointer);
}

template <class T, class Make>
T& Engine::serviceOr(Make&& make) {
  if (T* s = service<T>()) return *s;
  return ownService<T>(make());
}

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
