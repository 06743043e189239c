#pragma once
// The quit confirmation ("quit"): leave the game, go back to the menu, or visit the store page.
// It has no back action.
#include <string>

#include "engine/core/routine.h"
#include "game/menus/menu_controller.h"

namespace game {

class quitmenu : public MenuController {
 public:
  static void describe(engine::Fields<quitmenu>& f);
  engine::Routine loadLevel(std::string level);

 protected:
  void onTap(std::string_view name) override;
};

}  // namespace game
