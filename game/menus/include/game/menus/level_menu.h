#pragma once
// The battle's pause menu and its end-of-level buttons. The back key pauses only while the battle
// runs: the start panel, victory and defeat hold the time scale at 0.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace game {

class levelmenu : public engine::Component {
 public:
  int leveltoload = 0;         // kept for the scene data; the battle takes its level from "CurrentLevel"
  std::string leveltoRELOAD;   // likewise
  engine::ObjectRef pausemenu;  // the pause panel

  static void describe(engine::Fields<levelmenu>& f);
  void update() override;

  void home();
  void replay();
  void nextlevel();
  void gameContinue();
};

}  // namespace game
