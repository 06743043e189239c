/*
 * Exposes the camera settings with classValue because they are static members shared by the class,
 * not per-object fields.
 */
#include "game/controls/cam_controller.h"

namespace game {

void CamController::describe(engine::Fields<CamController>& f) {
  f.classValue("movespeed", &CamController::movespeed)
      .classValue("zoomSpeed", &CamController::zoomSpeed)
      .classValue("mouseSensitivity", &CamController::mouseSensitivity)
      .classValue("clampAngle", &CamController::clampAngle);
}

}  // namespace game
