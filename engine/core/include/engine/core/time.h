#pragma once
// Frame time and the time scale. Game time = frame time x time scale; at scale 0 game time stands
// still while frames go on.
#include <cstdint>

namespace engine {

struct Clock {
  double gameTime = 0;       // game seconds since the application started
  double realTime = 0;       // frame seconds since the application started
  float deltaTime = 0;       // this frame's game seconds
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  uint64_t frameCount = 0;

  void advance(double frameSeconds) {
    unscaledDeltaTime = static_cast<float>(frameSeconds);
    deltaTime = static_cast<float>(frameSeconds * timeScale);
    gameTime += frameSeconds * timeScale;
    realTime += frameSeconds;
    ++frameCount;
  }
};

// The running engine's clock.
struct Time {
  static float deltaTime();
  static float unscaledDeltaTime();
  static float timeScale();
  static void setTimeScale(float scale);
  static double time();  // game seconds since start
  static double realTime();
  static uint64_t frameCount();
};

}  // namespace engine
