/*
 * Negates both axes of the object's joystick unless the camera preference is 1, read whenever the
 * filter runs, so a changed setting needs no restart.
 */
#include "game/controls/joystick_correction.h"

#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "engine/touch/touch_joystick.h"
#include "game/core/preference_keys.h"

namespace game {

void JoystickCorrection::created() {
  auto* joystick = object().get<engine::TouchJoystick>();
  if (!joystick) return;
  joystick->addOutputFilter([](engine::Vec2& out) {
    if (engine::PreferenceStore::current().getInt(keys::camera) != 1) out = -out;
  });
}

}  // namespace game
