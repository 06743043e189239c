#pragma once
// The mode select: the online battle or the campaign's level map; back to the menu.
#include <string>

#include "engine/core/routine.h"
#include "game/menus/menu_controller.h"

namespace game {

class ONOFFSELECT : public MenuController {
 public:
  static void describe(engine::Fields<ONOFFSELECT>& f);
  engine::Routine loadLevel(std::string level);
  engine::Routine quitLevel(std::string level);

 protected:
  void onTap(std::string_view name) override;
  void onBackHeld() override;
};

}  // namespace game
