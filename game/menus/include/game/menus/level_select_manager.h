#pragma once
// The level map ("levelselect"): 26 level buttons, the online battle button, and the back key to
// the main menu. A tap picks the level at once; the battle loads half a second later, so the last
// level tapped before the load is the one played.
#include <string>

#include "engine/core/routine.h"
#include "game/menus/menu_controller.h"

namespace game {

class levelselectmanager : public MenuController {
 public:
  static void describe(engine::Fields<levelselectmanager>& f);

  engine::Routine loadLevel(std::string level);  // always the battle scene
  engine::Routine loadMP(std::string level);     // always the online menu
  engine::Routine quitLevel(std::string level);

 protected:
  void onTap(std::string_view name) override;
  void onBackHeld() override;
};

}  // namespace game
