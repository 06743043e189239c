#pragma once
// One run of the game: the engine with every module's system, the preference store, the assets
// and the scene list. Shared by the window, headless and screenshot modes.
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/net/client_transport.h"
#include "options.h"

namespace engine {
class PreferenceStore;
class InputState;
class InputSystem;
namespace net {
class NetClient;
}
}

namespace app {

class Session {
 public:
  // Headless sessions use the null audio backend and draw nothing. A given transport replaces
  // the room server that the options name (two games in one process share an in-process one).
  Session(const Options& options, bool headless, engine::net::TransportFactory transport = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  engine::Engine& engine() { return *engine_; }
  engine::InputState& input();
  engine::PreferenceStore& preferences();
  engine::net::NetClient& netClient();

  // Systems that a mode adds (the renderer); not owned; they run after the session's own.
  void addSystem(engine::System* system);
  // The scene named by --scene, or the first scene of the build. False, said on stderr, when it
  // cannot be loaded.
  bool loadInitialScene();
  void step(double frameSeconds);

 private:
  std::unique_ptr<engine::Engine> engine_;  // owns every system and service of the run
  engine::InputSystem* input_ = nullptr;
  engine::PreferenceStore* preferences_ = nullptr;
  engine::net::NetClient* client_ = nullptr;
  const Options options_;
};

}  // namespace app
