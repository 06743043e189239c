/*
 * Keeps one master volume per running game, limited to 0..1, and passes each accepted change to
 * the current audio system; a system built later picks up the stored value in its constructor.
 */
#include "engine/audio/audio_listener.h"

#include <cmath>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/class_wide.h"
#include "engine/core/log.h"
#include "engine/core/math.h"

namespace engine {
namespace {
ClassWide<float> gVolume{1};  // per game
}

void AudioListener::setVolume(float volume) {
  if (std::isnan(volume)) {
    log::error("the listener volume cannot be NaN; it stays " + formatPlain(gVolume.value()));
    return;
  }
  gVolume = clampf(volume, 0, 1);
  if (AudioSystem* audio = AudioSystem::current()) audio->applyMasterVolume(gVolume.value());
}

float AudioListener::volume() { return gVolume; }

}  // namespace engine
