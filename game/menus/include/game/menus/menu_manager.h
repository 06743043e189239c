#pragma once
// The main menu ("menu"): the level map, the store pages, the privacy page, sharing, and the back
// key to the quit confirmation.
#include <string>

#include "engine/core/routine.h"
#include "game/menus/menu_controller.h"

namespace game {

class menuManager : public MenuController {
 public:
  std::string subject;  // the share message; defaults from assets/config/menus.json
  std::string body;

  menuManager();
  static void describe(engine::Fields<menuManager>& f);

  engine::Routine loadLevel(std::string level);
  engine::Routine quitLevel(std::string level);
  engine::Routine ShareAndroidText();
  void OnAndroidTextSharingClick();

 protected:
  void onTap(std::string_view name) override;
  void onBackHeld() override;
};

}  // namespace game
