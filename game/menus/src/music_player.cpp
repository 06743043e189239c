/*
 * Silences the lasting music while a scene plays its own, and starts it again afterwards.
 */
#include "game/menus/music_player.h"

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "game/menus/scene_music.h"

namespace game {

void musicPlayer::update() {
  auto* source = object().get<engine::AudioSource>();
  if (!source) return;
  source->setEnabled(true);
  const bool sceneHasMusic = static_cast<bool>(SceneMusic::playing);
  if (sceneHasMusic) {
    if (source->isPlaying()) source->stop();
  } else if (silenced_) {
    source->play();
  }
  silenced_ = sceneHasMusic;
}

}  // namespace game
