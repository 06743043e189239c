#include "game/menus/music_player_always_alive.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace game {

void musicPlayerAlwaysAlive::describe(engine::Fields<musicPlayerAlwaysAlive>& f) {
  f.field("musicPlayerObject", &musicPlayerAlwaysAlive::musicPlayerObject);
  f.classValue("initFirstInstance", &musicPlayerAlwaysAlive::initFirstInstance);
}

void musicPlayerAlwaysAlive::created() {
  if (initFirstInstance) return;
  const engine::Object* music = musicPlayerObject.get();
  // Without a template there is no player yet; a later scene with one may still make it.
  if (!music) {
    engine::log::warning("musicPlayerAlwaysAlive: no music player template");
    return;
  }
  initFirstInstance = true;
  engine::World& world = object().world();
  engine::Object* copy = world.instantiate(*music, object().position(), object().rotation());
  copy->setName("musicPlayerStatic");
  world.keepAcrossLoads(copy);
}

}  // namespace game
