/*
 * Plays clips on SDL_mixer channels and keeps the pairing of voices and channels in both
 * directions, in channels_ and voiceChannels_. play() enters a pair; release() removes it when the
 * voice is stopped, when update() finds the channel finished, or when the mixer hands the channel
 * out again. The two tables must change together.
 */
#include "sdl_mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {
// Enough for a battle's worth of overlapping one-shots plus music; beyond it new sounds are dropped.
constexpr int kChannels = 64;
}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::warning(std::string("no sound device (") + SDL_GetError() + "): sound is simulated");
    return nullptr;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    log::warning(std::string("the sound device cannot be opened (") + Mix_GetError() + "): sound is simulated");
    // No object exists yet whose destructor would undo the initialisation, so it is undone here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend());
  // Sized by the count the mixer really granted, which may be below the request; the range check
  // in play() and the channel loops rely on it.
  backend->channels_.resize(static_cast<size_t>(Mix_AllocateChannels(kChannels)));
  return backend;
}

SdlMixerBackend::~SdlMixerBackend() {
  // Channel -1 means all of them. Nothing is playing a chunk when it is freed, and the chunks go
  // while the mixer is still open.
  Mix_HaltChannel(-1);
  for (Mix_Chunk* chunk : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::optional<int> SdlMixerBackend::loadClip(const std::filesystem::path& file) {
  Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
  if (!chunk) {
    log::error("audio clip file '" + file.string() + "' cannot be read: " + Mix_GetError());
    return std::nullopt;
  }
  chunks_.push_back(chunk);
  return static_cast<int>(chunks_.size() - 1);
}

bool SdlMixerBackend::play(uint64_t voice, int clip, float volume, bool loop) {
  // The first -1 asks for any free channel; the last argument counts repeats, so -1 loops
  // endlessly and 0 plays once.
  const int channel = Mix_PlayChannel(-1, chunks_[static_cast<size_t>(clip)], loop ? -1 : 0);
  if (channel < 0 || channel >= static_cast<int>(channels_.size())) {
    if (!warnedFull_)
      log::warning("all " + std::to_string(channels_.size()) + " sound channels are busy: sounds are dropped");
    warnedFull_ = true;
    return false;
  }
  // A clip can end and its channel be reused before update() notices. If the old voice kept its
  // entry, stopping it would cut off the new sound.
  release(channel);  // the voice that had it has finished
  channels_[static_cast<size_t>(channel)] = {voice, volume};
  voiceChannels_[voice] = channel;
  applyVolume(channel);
  return true;
}

int SdlMixerBackend::channelOf(uint64_t voice) const {
  const auto it = voiceChannels_.find(voice);
  return it == voiceChannels_.end() ? -1 : it->second;
}

void SdlMixerBackend::release(int channel) {
  Channel& c = channels_[static_cast<size_t>(channel)];
  if (c.voice) voiceChannels_.erase(c.voice);
  c.voice = 0;
}

void SdlMixerBackend::stop(uint64_t voice) {
  const int channel = channelOf(voice);
  if (channel < 0) return;
  Mix_HaltChannel(channel);
  release(channel);
}

bool SdlMixerBackend::isPlaying(uint64_t voice) const {
  const int channel = channelOf(voice);
  return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlMixerBackend::setVolume(uint64_t voice, float volume) {
  const int channel = channelOf(voice);
  if (channel < 0) return;
  channels_[static_cast<size_t>(channel)].volume = volume;
  applyVolume(channel);
}

void SdlMixerBackend::setMasterVolume(float volume) {
  master_ = volume;
  for (int channel = 0; channel < static_cast<int>(channels_.size()); ++channel)
    if (channels_[static_cast<size_t>(channel)].voice) applyVolume(channel);
}

void SdlMixerBackend::applyVolume(int channel) const {
  const float gain = channels_[static_cast<size_t>(channel)].volume * master_;
  // Voice 0.5 under master 0.5 gives a gain of 0.25, which is 32 on the mixer's scale of 0..128.
  Mix_Volume(channel, static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
}

void SdlMixerBackend::update(double) {
  for (int channel = 0; channel < static_cast<int>(channels_.size()); ++channel)
    if (channels_[static_cast<size_t>(channel)].voice && !Mix_Playing(channel)) release(channel);
}

}  // namespace engine
