/*
 * Adds the touch joystick to the engine registry under its string name.
 */
#include "engine/touch/touch_components.h"

#include "engine/core/registry.h"
#include "engine/touch/touch_joystick.h"

namespace engine {

void registerTouchComponents() { registry().add<TouchJoystick>("TouchJoystick"); }

}  // namespace engine
