/*
 * Enters the control components in the engine's registry, pairing each C++ type with a name
 * string. The strings are separate from the class names, so renaming a class leaves its registered
 * name unchanged.
 */
#include "game/controls/register_control_components.h"

#include "engine/core/registry.h"
#include "game/controls/button_stats.h"
#include "game/controls/cam_controller.h"
#include "game/controls/camera_behaviors.h"
#include "game/controls/camera_border_restrict.h"
#include "game/controls/camrotate.h"
#include "game/controls/drag_ui.h"
#include "game/controls/fit_view_width.h"
#include "game/controls/fix_button_position_on_all_resolutions.h"
#include "game/controls/joystick_correction.h"
#include "game/controls/mobile.h"

namespace game {

void registerControlComponents() {
  auto& r = engine::registry();
  r.add<CamController>("CamController");
  r.add<FitViewWidth>("FitViewWidth");
  r.add<Mobile>("Mobile");
  r.add<CameraBorderRestrict>("CameraBorderRestrict");
  r.add<CameraBehaviors>("CameraBehaviors");
  r.add<camrotate>("camrotate");
  r.add<JoystickCorrection>("JoystickCorrection");
  r.add<dragUI>("dragUI");
  // createDragPreview compares component type names with this exact string to strip the press
  // handler from its copy, so both must change together.
  r.add<buttonStats>("buttonStats");
  r.add<fixButtonPositionOnAllResolutions>("fixButtonPositionOnAllResolutions");
}

}  // namespace game
