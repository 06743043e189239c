/*
 * Makes the battle screen's object references known to the engine and sets which of them are
 * visible at first. describe ties each name to a member, and created then hides the warnings, the
 * result panel, the selection label and the bomb range. The class keeps no battle logic here:
 * other components, such as the touch controls, find it in the world and read its references
 * directly.
 */
#include "game/online/game_ui.h"

#include "engine/core/object.h"

namespace game {

void GameUI::describe(engine::Fields<GameUI>& f) {
  f.field("leftCastleStrengthText", &GameUI::leftCastleStrengthText)
      .field("rightCastleStrengthText", &GameUI::rightCastleStrengthText)
      .field("leftCastleStrengthBar", &GameUI::leftCastleStrengthBar)
      .field("rightCastleStrengthBar", &GameUI::rightCastleStrengthBar)
      .field("battleResultPanel", &GameUI::battleResultPanel)
      .field("battleResultTitle", &GameUI::battleResultTitle)
      .field("battleResultDuration", &GameUI::battleResultDuration)
      .field("battleResultKilledEnemies", &GameUI::battleResultKilledEnemies)
      .field("battleResultKilledAllies", &GameUI::battleResultKilledAllies)
      .field("gamePanel", &GameUI::gamePanel)
      .field("selectionModeLabel", &GameUI::selectionModeLabel)
      .field("goldWarning", &GameUI::goldWarning)
      .field("wrongSideWarnings", &GameUI::wrongSideWarnings)
      .field("characterList", &GameUI::characterList)
      .field("killList", &GameUI::killList)
      .field("killLabel", &GameUI::killLabel)
      .field("button", &GameUI::button)
      .field("goldBar", &GameUI::goldBar)
      .field("goldText", &GameUI::goldText)
      .field("selectionBox", &GameUI::selectionBox)
      .field("selectionCanvas", &GameUI::selectionCanvas)
      .field("selectionButton", &GameUI::selectionButton)
      .field("boxSelectTarget", &GameUI::boxSelectTarget)
      .field("bombLoadingBar", &GameUI::bombLoadingBar)
      .field("bombButton", &GameUI::bombButton)
      .field("bombRange", &GameUI::bombRange);
}

void GameUI::created() {
  // The loop goes over pointers to the members, so no reference is copied. Each one is tested
  // before use, so a scene that leaves some of them unset still starts.
  for (const engine::ObjectRef* hidden : {&goldWarning, &battleResultPanel, &selectionModeLabel, &bombRange})
    if (*hidden) (*hidden)->setShown(false);
  // The warnings form a list of their own, which may be empty or hold empty entries.
  for (const engine::ObjectRef& warning : wrongSideWarnings)
    if (warning) warning->setShown(false);
}

}  // namespace game
