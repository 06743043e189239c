#include "game/menus/scene_music.h"

#include "engine/core/object.h"

namespace game {

void SceneMusic::describe(engine::Fields<SceneMusic>& f) { f.classValue("playing", &SceneMusic::playing); }

// Taken at creation, inside the scene's load, so that the music player never plays a frame over
// the new scene's music.
void SceneMusic::created() { playing = &object(); }

void SceneMusic::removed() {
  if (playing.value().get() == &object()) playing = engine::ObjectRef{};
}

}  // namespace game
