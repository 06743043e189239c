/*
 * Turns a source's clip, volume and loop settings into at most one voice of the current audio
 * system. play() replaces the held voice with a new one, and the other calls reach the sound
 * through that number. The component callbacks lead into the same play() and stop(), so the voice
 * is given up in one place.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {
namespace {

float clampVolume(float v) { return std::isnan(v) ? 0.0f : clampf(v, 0, 1); }

AudioSystem* audioOrWarn() {
  AudioSystem* audio = AudioSystem::current();
  static bool warned = false;
  if (!audio && !warned) {
    log::warning("no audio system: audio sources stay silent");
    warned = true;
  }
  return audio;
}

}  // namespace

void AudioSource::describe(Fields<AudioSource>& f) {
  f.field("clip", &AudioSource::clip_)
      .field("volume", &AudioSource::volume_)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake);
  f.op("play", &AudioSource::play).op("stop", &AudioSource::stop);
}

void registerAudioComponents() { registry().add<AudioSource>("AudioSource"); }

void AudioSource::setClip(std::string clip) {
  if (clip == clip_) return;
  stop();
  clip_ = std::move(clip);
}

void AudioSource::setVolume(float volume) {
  volume_ = clampVolume(volume);
  if (AudioSystem* audio = AudioSystem::current(); audio && voice_) audio->setVolume(voice_, volume_);
}

void AudioSource::play() {
  if (clip_.empty()) return;
  if (!active()) {
    log::warning("the audio source on '" + object().name() + "' is switched off or hidden: '" + clip_ +
                 "' does not play");
    return;
  }
  AudioSystem* audio = audioOrWarn();
  if (!audio) return;
  // Stop the old voice before its number is overwritten: a looping one would otherwise play on
  // with nothing left to stop it.
  if (voice_) audio->stop(voice_);
  // describe() exposes volume_ itself rather than setVolume(), so the value is clamped again here.
  // A failed start gives 0, which leaves the source without a voice.
  voice_ = audio->play(clip_, clampVolume(volume_), loop);
}

void AudioSource::stop() {
  if (AudioSystem* audio = AudioSystem::current(); audio && voice_) audio->stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  const AudioSystem* audio = AudioSystem::current();
  return audio && voice_ && audio->isPlaying(voice_);
}

void AudioSource::created() {
  if (playOnAwake && enabled()) play();
}

void AudioSource::enabledChanged() {
  if (!enabled())
    stop();
  else if (playOnAwake && object().shown() && !object().isTemplate())
    play();
}

void AudioSource::removed() { stop(); }

}  // namespace engine
