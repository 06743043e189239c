#include "game/menus/music_player.h"

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"

namespace game {

void musicPlayer::update() {
  if (auto* source = object().get<engine::AudioSource>()) source->setEnabled(true);
}

}  // namespace game
