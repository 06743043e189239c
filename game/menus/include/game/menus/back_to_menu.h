#pragma once
// The back key of any scene that carries it: held, it leads to the main menu.
#include <string>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

namespace game {

class BACKTOMENU : public engine::Component {
 public:
  std::string menuTapSfx;

  static void describe(engine::Fields<BACKTOMENU>& f);
  void update() override;
  engine::Routine quitLevel(std::string level);
};

}  // namespace game
