#include "engine/audio/audio_listener.h"

#include <cmath>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/math.h"

namespace engine {
namespace {
float gVolume = 1;
}

void AudioListener::setVolume(float volume) {
  if (std::isnan(volume)) {
    log::error("the listener volume cannot be NaN; it stays " + formatPlain(gVolume));
    return;
  }
  gVolume = clampf(volume, 0, 1);
  if (AudioSystem* audio = AudioSystem::current()) audio->applyMasterVolume(gVolume);
}

float AudioListener::volume() { return gVolume; }

}  // namespace engine
