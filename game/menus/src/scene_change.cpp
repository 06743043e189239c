#include "game/menus/scene_change.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/core/advertising_service.h"
#include "game/menus/device.h"
#include "game/menus/now_loading.h"

namespace game {

void playSfx(engine::Object& self, const std::string& clip) {
  auto* source = self.get<engine::AudioSource>();
  if (!source) return;
  source->setClip(clip);
  if (!source->isPlaying()) source->play();
}

engine::Routine changeScene(engine::Object& self, std::string tapSfx, engine::ObjectRef tapped, SceneChange change) {
  playSfx(self, tapSfx);
  std::optional<engine::Vec3> scaleBefore;
  if (change.pressedScale)
    if (engine::Object* button = tapped.get()) {
      scaleBefore = button->localScale();
      button->setLocalScale(*change.pressedScale);
    }
  nowLoading::canFade = true;
  co_await engine::WaitSeconds{change.waitSeconds};
  if (change.advertsBeforeLoad) {
    AdvertisingService::current().hideBanner();
    AdvertisingService::current().showFullScreenAdvert();
  }
  engine::Scenes::load(change.scene);
  // A load ends this routine with its object at the end of this frame. Still here a frame later,
  // the scene did not load: the player must not be left behind an opaque loading screen.
  co_await engine::NextFrame{};
  nowLoading::canFade = false;
  for (nowLoading* plane : self.world().findAllComponents<nowLoading>()) plane->fadeBack();
  if (scaleBefore)
    if (engine::Object* button = tapped.get()) button->setLocalScale(*scaleBefore);
  Device::current().showNotice("\"" + change.scene + "\" could not be opened.");
}

}  // namespace game
