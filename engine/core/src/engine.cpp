#include "engine/core/engine.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {
namespace {
Engine* gCurrentEngine = nullptr;
}

Engine& Engine::current() { return *gCurrentEngine; }
Engine* Engine::currentOrNull() { return gCurrentEngine; }

Engine::Engine(EngineConfig config) : config_(config), random_(config.seed) {
  gCurrentEngine = this;
  World::setCurrent(&world_);
}

Engine::~Engine() {
  World::setCurrent(&world_);
  world_.clearScene();
  if (gCurrentEngine == this) gCurrentEngine = nullptr;
}

void Engine::addSystem(System* system) { systems_.push_back(system); }

void Engine::removeSystem(System* system) { std::erase(systems_, system); }

void Engine::runSystems(FramePhase phase) {
  // By index: a system may add or remove systems while it runs.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->runPhase(phase, *this);
}

void Engine::setScreenSize(int width, int height) {
  config_.screenWidth = std::max(1, width);
  config_.screenHeight = std::max(1, height);
}

int Engine::activeSceneIndex() const {
  auto it = std::find(buildList_.begin(), buildList_.end(), activeScene_);
  return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

void Engine::loadScene(std::string_view name) {
  if (inFrame_) pendingScene_ = std::string(name);
  else loadSceneNow(name);
}

void Engine::loadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    log::error("no scene at build index " + std::to_string(buildIndex));
    return;
  }
  loadScene(buildList_[static_cast<size_t>(buildIndex)]);
}

bool Engine::loadSceneNow(std::string_view name) {
  if (!sceneSource_) {
    log::error("cannot load scene '" + std::string(name) + "': no scene source");
    return false;
  }
  if (!sceneSource_->prepareScene(name)) return false;
  world_.clearScene();
  std::vector<Object*> roots;
  world_.beginBuild();
  const bool ok = sceneSource_->buildScene(world_, name, roots);
  world_.endBuild();
  if (!ok) {
    for (Object* r : roots) world_.destroy(r);
    log::error("scene '" + std::string(name) + "' could not be loaded");
    activeScene_.clear();
    return false;
  }
  activeScene_ = std::string(name);
  for (Object* r : roots) world_.activate(r);
  for (System* s : std::vector<System*>(systems_)) s->sceneLoaded(*this);
  return true;
}

void Engine::step(double frameSeconds) {
  World::setCurrent(&world_);
  gCurrentEngine = this;
  inFrame_ = true;
  clock_.advance(frameSeconds);
  world_.setClock(clock_.gameTime, clock_.frameCount);

  runSystems(FramePhase::BetweenFrames);
  runSystems(FramePhase::Input);
  world_.runStarts();
  runSystems(FramePhase::Physics);
  runSystems(FramePhase::InterfaceEvents);
  world_.runUpdates();
  world_.resumeRoutines();
  runSystems(FramePhase::Animation);
  world_.runLateUpdates();
  runSystems(FramePhase::Render);
  world_.runGui();
  world_.resumeEndOfFrame();
  world_.finishFrame();
  inFrame_ = false;
  if (!pendingScene_.empty()) {
    std::string next;
    next.swap(pendingScene_);
    if (!loadSceneNow(next)) log::error("scene '" + next + "' was not loaded; staying in '" + activeScene_ + "'");
  }
  runSystems(FramePhase::EndOfFrame);
}

float Time::deltaTime() { return Engine::current().clock().deltaTime; }
float Time::unscaledDeltaTime() { return Engine::current().clock().unscaledDeltaTime; }
float Time::timeScale() { return Engine::current().clock().timeScale; }
void Time::setTimeScale(float scale) { Engine::current().clock().timeScale = scale < 0 ? 0 : scale; }
double Time::time() { return Engine::current().clock().gameTime; }
double Time::realTime() { return Engine::current().clock().realTime; }
uint64_t Time::frameCount() { return Engine::current().clock().frameCount; }

float Random::range(float min, float max) { return Engine::current().random().range(min, max); }
int Random::range(int min, int max) { return Engine::current().random().range(min, max); }
float Random::value() { return Engine::current().random().value(); }
void Random::seed(uint64_t seed) { Engine::current().random().reseed(seed); }

}  // namespace engine
