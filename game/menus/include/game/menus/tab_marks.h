#pragma once
// Marks the tab whose panel is shown: tab i takes `activeColor` while panel i is shown, else
// `idleColor`. The panels are switched by whatever the tabs call; this only shows which is open.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace game {

class TabMarks : public engine::Component {
 public:
  std::vector<engine::ObjectRef> tabs;    // objects with an image
  std::vector<engine::ObjectRef> panels;  // by the same index
  engine::Color activeColor{1, 0.82f, 0.3f, 1};
  engine::Color idleColor{0.62f, 0.62f, 0.66f, 1};

  static void describe(engine::Fields<TabMarks>& f);
  void lateUpdate() override;
};

}  // namespace game
