/*
 * Routes the sources' play, stop and volume calls to one back end, chosen at creation. play()
 * resolves the clip name to the back end's id through a cache, draws a fresh voice number and
 * hands both on; later calls need only that number. runPhase() moves the back end's clock on
 * between frames.
 */
#include "engine/audio/audio_system.h"

#include <atomic>

#include "audio_backend.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "sdl_mixer_backend.h"
#include "null_backend.h"

namespace engine {
namespace {
// Voices are numbered across every system of the process (engines may run on several threads), so
// a source's old voice never names a new sound.
std::atomic<uint64_t> gNextVoice{1};
}  // namespace

std::unique_ptr<AudioSystem> AudioSystem::create(bool headless) {
  std::unique_ptr<AudioBackend> backend;
  if (!headless) backend = SdlMixerBackend::open();
  const bool simulated = !backend;
  if (simulated) backend = std::make_unique<NullBackend>();
  return std::unique_ptr<AudioSystem>(new AudioSystem(std::move(backend), simulated));
}

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend, bool simulated)
    : backend_(std::move(backend)), simulated_(simulated) {
  // Set the clock before a voice can start. The null back end begins at 0, so in an engine already
  // at 100 s, a 2 s clip would be stamped 0 and count as finished at the first update.
  if (Engine* e = Engine::currentOrNull()) backend_->update(e->clock().realTime);
  if (Engine::currentOrNull()) backend_->setMasterVolume(AudioListener::volume());
}

AudioSystem::~AudioSystem() = default;

AudioSystem* AudioSystem::current() {
  Engine* e = Engine::currentOrNull();
  return e ? e->system<AudioSystem>() : nullptr;
}

void AudioSystem::runPhase(FramePhase phase, Engine& engine) {
  // Real time, not game time: sound goes on at time scale 0.
  if (phase == FramePhase::BetweenFrames) backend_->update(engine.clock().realTime);
}

std::optional<int> AudioSystem::clipId(const std::string& clip) {
  // A stored empty id is a hit too, so an unusable clip is not searched for again, even if its
  // file turns up later.
  if (auto it = clips_.find(clip); it != clips_.end()) return it->second;
  std::optional<int> id;
  if (const std::optional<std::filesystem::path> file = Assets::find("audio/" + clip + ".wav"))
    id = backend_->loadClip(*file);
  else
    log::error("audio clip '" + clip + "' not found: there is no audio/" + clip + ".wav in the asset roots");
  clips_.emplace(clip, id);  // a missing clip is reported once
  return id;
}

uint64_t AudioSystem::play(const std::string& clip, float volume, bool loop) {
  const std::optional<int> id = clipId(clip);
  if (!id) return 0;
  // A refused start still uses up its number; gaps do no harm, since voices only need to be
  // unique.
  const uint64_t voice = gNextVoice++;
  return backend_->play(voice, *id, volume, loop) ? voice : 0;
}

void AudioSystem::stop(uint64_t voice) { backend_->stop(voice); }

bool AudioSystem::isPlaying(uint64_t voice) const { return backend_->isPlaying(voice); }

void AudioSystem::setVolume(uint64_t voice, float volume) { backend_->setVolume(voice, volume); }

void AudioSystem::applyMasterVolume(float volume) { backend_->setMasterVolume(volume); }

}  // namespace engine
