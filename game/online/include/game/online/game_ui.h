#pragma once
// The online battle's interface elements, found by the castles at the match start. When created
// it hides the warnings, the result panel, the selection label and the bomb indicator.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace game {

class GameUI : public engine::Component {
 public:
  engine::ObjectRef leftCastleStrengthText;   // this device's castle
  engine::ObjectRef rightCastleStrengthText;  // the opponent's
  engine::ObjectRef leftCastleStrengthBar;
  engine::ObjectRef rightCastleStrengthBar;
  engine::ObjectRef battleResultPanel;        // its image's colour tells victory or defeat
  engine::ObjectRef battleResultTitle;
  engine::ObjectRef battleResultDuration;
  engine::ObjectRef battleResultKilledEnemies;
  engine::ObjectRef battleResultKilledAllies;
  engine::ObjectRef gamePanel;
  engine::ObjectRef selectionModeLabel;
  engine::ObjectRef goldWarning;
  std::vector<engine::ObjectRef> wrongSideWarnings;  // 0: castle at positive x, 1: at negative x
  engine::ObjectRef characterList;
  engine::ObjectRef killList;
  engine::ObjectRef killLabel;                // template
  engine::ObjectRef button;                   // troop button template
  engine::ObjectRef goldBar;
  engine::ObjectRef goldText;
  engine::ObjectRef selectionBox;
  engine::ObjectRef selectionCanvas;
  engine::ObjectRef selectionButton;
  engine::ObjectRef boxSelectTarget;
  engine::ObjectRef bombLoadingBar;
  engine::ObjectRef bombButton;
  engine::ObjectRef bombRange;

  void created() override;

  static void describe(engine::Fields<GameUI>& f);
};

}  // namespace game
