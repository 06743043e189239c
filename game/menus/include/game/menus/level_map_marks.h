#pragma once
// What the level map shows beside the locks: a mark on every level won and a star on the next level
// to play (the first level not won whose predecessor is won; level 1 on a fresh installation).
// Each level button "MenuButton_NN" carries a "Label" with the children "Won" and "Next".
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

class LevelMapMarks : public engine::Component {
 public:
  // How much brighter the next level's button is drawn.
  float nextHighlight = 1.35f;

  static void describe(engine::Fields<LevelMapMarks>& f);
  void start() override;

  // The next level to play from the stored progress; 0 when every level is won.
  static int nextLevel();
};

}  // namespace game
