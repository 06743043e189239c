#pragma once
// Engine modules (physics, navigation, input, rendering, networking) join the frame as systems.

namespace engine {

class Engine;

enum class FramePhase {
  BetweenFrames,    // network deliveries
  Input,            // input snapshot
  Physics,          // fixed steps in game time, trigger contacts
  InterfaceEvents,  // pointer events on interface elements
  Animation,        // agents and animators in game time
  Render,           // draw the frame; the immediate-mode pass follows
  EndOfFrame,       // after removals: flush stores, write streams
};

class System {
 public:
  System() = default;
  System(const System&) = delete;
  System& operator=(const System&) = delete;
  // Leaves the engine it joined, if that still exists.
  virtual ~System();
  virtual void runPhase(FramePhase phase, Engine& engine) = 0;
  // After a scene has been built and its created moments have run.
  virtual void sceneLoaded(Engine&) {}

 private:
  friend class Engine;
  Engine* joined_ = nullptr;
};

}  // namespace engine
