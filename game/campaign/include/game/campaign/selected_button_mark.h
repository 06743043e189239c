#pragma once
// Makes the chosen deploy button plain to see: the army marks it by switching its outline on, and
// this paints the button's stats panel in `selectedColor` while that outline is on.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace game {

class SelectedButtonMark : public engine::Component {
 public:
  std::vector<engine::ObjectRef> lists;  // the deploy-button lists
  std::string panel = "Label";           // the child of each button with the stats panel's image
  engine::Color selectedColor{0.16f, 0.38f, 0.85f, 0.95f};
  engine::Color idleColor{0.06f, 0.06f, 0.1f, 0.78f};

  static void describe(engine::Fields<SelectedButtonMark>& f);
  void lateUpdate() override;
};

}  // namespace game
