#pragma once
// What the main menu, the quit confirmation, the mode select and the level map share: the menu
// audio reset on entry, one tap per frame looked up by the name of the object it hits, and an
// optional back action that runs on every frame the back key is held.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/physics/physics.h"
#include "game/menus/scene_change.h"

namespace game {

class MenuController : public engine::Component {
 public:
  std::string menuTapSfx;       // clip of the tap sound
  engine::ObjectRef objectTapped;  // what the last tap hit; empty at creation
  engine::RaycastHit hitInfo;   // the last hit
  engine::Ray ray;              // the last ray cast

  // Time scale 1, listener volume 1, "soundEnabled" 1: every entry into a menu starts unpaused
  // and at full volume.
  void created() override;
  void start() override;
  void update() override;

  void inputManager();
  void playSfx(const std::string& clip);

 protected:
  template <class T>
  static void describeController(engine::Fields<T>& f) {
    f.template field<std::string>("menuTapSfx", &T::menuTapSfx)
        .template field<engine::ObjectRef>("objectTapped", &T::objectTapped);
  }
  // A tapped object, by name; names outside the controller's table do nothing.
  virtual void onTap(std::string_view name) = 0;
  // Runs on each frame the back key is held; controllers without a back action keep this.
  virtual void onBackHeld() {}
};

}  // namespace game
