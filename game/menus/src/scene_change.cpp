/*
 * Runs a menu's change of scene as a routine: tap sound and pressed button at once, then a wait,
 * adverts if asked for, and the load.
 */
#include "game/menus/scene_change.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/core/advertising_service.h"
#include "game/menus/now_loading.h"

namespace game {

void playSfx(engine::Object& self, const std::string& clip) {
  auto* source = self.get<engine::AudioSource>();
  if (!source) return;
  source->setClip(clip);
  // A source that is already playing gets the new clip but no second call to play.
  if (!source->isPlaying()) source->play();
}

// A coroutine: what it takes by value lives in its frame across the waits, while self is a
// reference and must outlive it.
engine::Routine changeScene(engine::Object& self, std::string tapSfx, engine::ObjectRef tapped, SceneChange change) {
  playSfx(self, tapSfx);
  std::optional<engine::Vec3> unpressed;
  if (change.pressedScale)
    if (engine::Object* button = tapped.get()) {
      unpressed = button->localScale();
      button->setLocalScale(*change.pressedScale);
    }
  nowLoading::canFade = true;
  co_await engine::WaitSeconds{change.waitSeconds};
  if (change.advertsBeforeLoad) {
    AdvertisingService::current().hideBanner();
    AdvertisingService::current().showFullScreenAdvert();
  }
  engine::Scenes::load(change.scene);
  // A successful load ends this routine with its scene; still running next frame means it failed.
  co_await engine::NextFrame{};
  // The reference is read again because the button may have gone during the wait.
  if (engine::Object* button = tapped.get(); button && unpressed) button->setLocalScale(*unpressed);
  if (auto* loading = self.world().findComponent<nowLoading>()) loading->sceneFailed();
}

}  // namespace game
