/*
 * Runs a game instance: it steps frames, swaps scenes and keeps the systems, clock, world and
 * random source together. A thread-local current engine lets Time, Random and World::current()
 * work without an engine argument. step drives world and systems through a fixed order of phases,
 * and a scene asked for during a frame is loaded after the world has finished that frame. A system
 * belongs to one engine at a time, and whichever of the two dies first clears the link.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"

namespace engine {
namespace {
// Per thread: engines on other threads (a server's tests, tools) never see each other.
thread_local Engine* tCurrent = nullptr;
// The engines alive on this thread, so that a destroyed engine hands "current" back only to
// one that still exists.
thread_local std::vector<Engine*> tAlive;
}  // namespace

Engine& Engine::current() {
  if (!tCurrent) {
    log::error("no engine is running on this thread");
    std::abort();
  }
  return *tCurrent;
}
Engine* Engine::currentOrNull() { return tCurrent; }

// Scopes nest by putting back what they found, so they must end in reverse order of creation, as
// locals do.
Engine::Scope::Scope(Engine& engine) : previous_(tCurrent) { tCurrent = &engine; }
Engine::Scope::~Scope() { tCurrent = previous_; }

ClassWideStore& activeClassWideStore() { return Engine::current().classWide(); }

// A new engine becomes current at once; madeOver_ remembers the one it displaced, so that the
// destructor can hand back to it.
Engine::Engine(EngineConfig config) : madeOver_(tCurrent), config_(config), world_(*this), random_(config.seed) {
  tAlive.push_back(this);
  tCurrent = this;
}

Engine::~Engine() {
  {
    Scope scope(*this);
    // Objects go first (their removed moments may still reach systems and services), then the
    // systems this engine owns, newest first.
    world_.clearAll();
    while (!ownedSystems_.empty()) {
      // The system leaves both lists before it is deleted, so its destructor finds no dangling
      // entry. removeSystem also clears joined_, which keeps ~System from calling back into the
      // engine.
      std::unique_ptr<System> last = std::move(ownedSystems_.back());
      ownedSystems_.pop_back();
      removeSystem(last.get());
      last.reset();
    }
    services_.clear();
    // The systems left here are owned elsewhere and may outlive the engine; with joined_ cleared,
    // their destructors do not reach into it.
    for (System* s : systems_) s->joined_ = nullptr;
    systems_.clear();
  }
  std::erase(tAlive, this);
  // With B made over A, destroying B makes A current again. If the displaced engine is gone, the
  // newest one alive takes over, or none.
  if (tCurrent == this) {
    const bool previousAlive = std::find(tAlive.begin(), tAlive.end(), madeOver_) != tAlive.end();
    tCurrent = previousAlive ? madeOver_ : (tAlive.empty() ? nullptr : tAlive.back());
  }
  // Engines made over this one inherit its predecessor, so madeOver_ does not keep the address of
  // a destroyed engine.
  for (Engine* e : tAlive)
    if (e->madeOver_ == this) e->madeOver_ = madeOver_;
}

System::~System() {
  if (joined_) joined_->removeSystem(this);
}

void Engine::addSystem(System* system) {
  if (!system || std::find(systems_.begin(), systems_.end(), system) != systems_.end()) return;
  // joined_ can name one engine, so joining here means leaving the former one first.
  if (system->joined_ && system->joined_ != this) system->joined_->removeSystem(system);
  system->joined_ = this;
  systems_.push_back(system);
  systemByType_.clear();
}

void Engine::removeSystem(System* system) {
  if (!system) return;
  if (system->joined_ == this) system->joined_ = nullptr;
  std::erase(systems_, system);
  systemByType_.clear();
}

// Remembers the answer per type, a miss included (as null), which is why addSystem and
// removeSystem clear the map. The search runs from the newest system back, so the latest match
// wins. The cache holds the System pointer and cast is applied on each call, because the wanted
// type may sit at another address within the object.
void* Engine::findSystem(std::type_index type, void* (*cast)(System*)) const {
  if (auto it = systemByType_.find(type); it != systemByType_.end()) return it->second ? cast(it->second) : nullptr;
  System* found = nullptr;
  for (auto it = systems_.rbegin(); it != systems_.rend() && !found; ++it)
    if (cast(*it)) found = *it;
  systemByType_.emplace(type, found);
  return found ? cast(found) : nullptr;
}

void Engine::runSystems(FramePhase phase) {
  // By index: a system may add or remove systems while it runs.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->runPhase(phase, *this);
}

void Engine::setScreenSize(int width, int height) {
  // Sizes stay at 1 or more: 0 by -5 is stored as 1 by 1.
  config_.screenWidth = std::max(1, width);
  config_.screenHeight = std::max(1, height);
}

int Engine::activeSceneIndex() const {
  auto it = std::find(buildList_.begin(), buildList_.end(), activeScene_);
  return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

void Engine::loadScene(std::string_view name) {
  // Within a frame the request is just noted, so the running loops do not lose their objects; a
  // later request in the same frame replaces it.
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
  Scope scope(*this);
  if (!sceneSource_) {
    log::error("cannot load scene '" + std::string(name) + "': no scene source");
    return false;
  }
  // If preparation fails, the old scene is still whole and keeps running. Past clearScene there is
  // no way back, so a failed build ends with no active scene.
  if (!sceneSource_->prepareScene(name)) return false;
  world_.clearScene();
  std::vector<Object*> roots;
  // Activation is held back during the build, so created() runs further down, with the whole scene
  // in place.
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
  // Walks a copy, since sceneLoaded may add or remove systems.
  for (System* s : std::vector<System*>(systems_)) s->sceneLoaded(*this);
  return true;
}

void Engine::step(double frameSeconds) {
  Scope scope(*this);
  inFrame_ = true;
  clock_.advance(frameSeconds);
  // The world keeps its own time and frame number; they are set before the phases so that waits
  // and starts see this frame's values.
  world_.setClock(clock_.gameTime, clock_.frameCount);

  runSystems(FramePhase::BetweenFrames);
  runSystems(FramePhase::Input);
  // Starts come before physics and updates, so a component has had start() before its first
  // update() in the same frame.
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
    // Taken out before loading, so the request is not repeated next frame.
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
