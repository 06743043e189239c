#pragma once
// The campaign's touch layer, on the object named "Mobile" (whose presence tells the army and the
// units that touch controls are in use): hold-to-move camera arrows, the deploy-mode and
// selection-mode buttons, and the group of battle buttons, shown only while the battle runs.
// The modes themselves are MobileModes, shared with the army and the units.
#include <string>

#include "engine/core/class_wide.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "game/controls/camera_buttons.h"

namespace game {

class Mobile : public CameraButtons {
 public:
  engine::ObjectRef buttons;                    // "Buttons"
  engine::ObjectRef switchSelectionModeButton;  // "Switch selection mode button"
  std::string moveUnits;                        // the selection-mode button's pictures
  std::string selectUnits;

  // Whether this run shows the touch layer: touch devices do; a desktop run does when asked
  // (the --touch switch). Read when the layer is created; a hidden layer counts as absent.
  static inline engine::ClassWide<bool> enabledOnThisDevice =
#if defined(__ANDROID__)
      true;
#else
      false;
#endif

  static void describe(engine::Fields<Mobile>& f);
  void created() override;
  void start() override;
  void update() override;

  void moveCameraButtonDown(const std::string& direction);
  void moveCameraButtonUp(const std::string& direction);
  void toggleDeployMode();
  void switchSelectionMode();

 private:
  void tintDeployButton() const;
  bool battleRunning() const;
};

}  // namespace game
