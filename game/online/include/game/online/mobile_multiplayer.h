#pragma once
// The touch controls of the online battle, on the object named "Mobile multiplayer" (its presence
// tells the castle and the selection rectangle that they are in use): hold-to-move camera buttons,
// deploy mode, move mode and surrender. The three modes are kept from one battle to the next.
#include <string>

#include "engine/core/class_wide.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "game/controls/camera_buttons.h"

namespace engine::ui {
class Text;
}

namespace game {

class CastleMultiplayer;
class GameUI;
class InitializeGame;

class MobileMultiplayer : public CameraButtons {
 public:
  static inline engine::ClassWide<bool> camEnabled{true};
  static inline engine::ClassWide<bool> deployMode{true};         // a tap on the field deploys
  static inline engine::ClassWide<bool> selectionModeMove{false};  // a tap orders the selected units

  engine::ObjectRef buttons;                    // "Buttons"
  engine::ObjectRef switchSelectionModeButton;  // "Switch selection mode button"
  engine::Ref<engine::ui::Text> deployText;
  std::string moveUnits;    // the move-mode button's pictures
  std::string selectUnits;
  engine::Ref<CastleMultiplayer> localCastle;
  engine::Ref<InitializeGame> gameInitializer;
  engine::Ref<GameUI> gameUI;

  void created() override;
  void start() override;
  void update() override;

  void MoveCameraButtonDown(std::string direction);
  void MoveCameraButtonUp(std::string direction);
  void ToggleDeployMode();
  void SwitchSelectionMode();
  void surrender();

  static void describe(engine::Fields<MobileMultiplayer>& f);

 private:
  bool battleShown() const;
  void showDeployMode();
  void showMoveMode();
};

}  // namespace game
