/*
 * Registers the component types of the engine and then those of the game in a single call, which
 * may be repeated because a static flag turns every later call into a no-op.
 */
#include "modules.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/fx/particle_system.h"
#include "engine/nav/nav_components.h"
#include "engine/physics/physics_components.h"
#include "engine/render/render_components.h"
#include "engine/touch/touch_components.h"
#include "engine/ui/ui_components.h"
#include "game/campaign/register.h"
#include "game/controls/register_control_components.h"
#include "game/menus/register_menu_components.h"
#include "game/online/register.h"

namespace app {

void registerAllComponents() {
  static bool done = false;
  if (done) return;
  // Set before the registrations rather than after them, so a call made from within one of them
  // would return at once instead of starting over.
  done = true;
  engine::registerCameraComponents();
  engine::registerPhysicsComponents();
  engine::registerNavComponents();
  engine::registerAnimComponents();
  engine::registerAudioComponents();
  engine::registerFxComponents();
  engine::registerRenderComponents();
  engine::registerUiComponents();
  engine::registerTouchComponents();
  game::registerCampaignComponents();
  game::registerControlComponents();
  game::registerMenuComponents();
  game::registerOnlineComponents();
}

}  // namespace app
