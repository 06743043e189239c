#pragma once
// A sound on a scene object. Clips are named by their file in the assets' audio folder:
// clip "sword_hit" is audio/sword_hit.wav.
//
// A clip change on a playing source stops the old clip; the new one waits for play(). Setting the
// clip it already has changes nothing. So "set the clip, then play unless playing" starts a new
// clip at once and lets the same clip play on.
//
// Switching the component off stops it; switching it on again replays it when `playOnAwake` is
// set. Hiding the object does not stop it. Sound runs in real time: it does not pause with the
// time scale.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine {

class AudioSource : public Component {
 public:
  bool loop = false;        // read when it starts to play
  bool playOnAwake = true;  // plays when created and when switched on again

  static void describe(Fields<AudioSource>& f);

  const std::string& clip() const { return clip_; }
  void setClip(std::string clip);
  float volume() const { return volume_; }
  // Clamped to 0..1; applies at once to the sound playing.
  void setVolume(float volume);

  // Plays the clip from its start, also when it is already playing. A source without a clip stays
  // silent; a clip that cannot be found logs an error once.
  void play();
  void stop();
  bool isPlaying() const;

  void created() override;
  void enabledChanged() override;
  void removed() override;

 private:
  std::string clip_;
  float volume_ = 1;
  uint64_t voice_ = 0;  // the audio system's voice playing now; 0 for none
};

void registerAudioComponents();

}  // namespace engine
