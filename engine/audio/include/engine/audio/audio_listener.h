#pragma once
// The listener's master volume: one gain over all sound, music included. It is process-wide, so
// it survives scene loads, and it holds before and after any audio system exists.
namespace engine {

struct AudioListener {
  // Clamped to 0 (silent) .. 1 (full); a NaN is refused with a logged error and changes nothing.
  static void setVolume(float volume);
  static float volume();
};

}  // namespace engine
