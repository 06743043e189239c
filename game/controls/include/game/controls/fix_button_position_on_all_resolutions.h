#pragma once
// Moves a button sideways once at start so that the layout, made for screens of about 1.67 : 1,
// fits the screen's aspect ratio: outward on wider screens, inward on narrower ones. The side is
// the sign of the x as placed, so interface buttons are anchored at their parent's centre.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

class fixButtonPositionOnAllResolutions : public engine::Component {
 public:
  float positionFix = 0;       // added to the local x; kept from the scene outside the table
  float initialPosition = 0;   // the local x as placed

  static void describe(engine::Fields<fixButtonPositionOnAllResolutions>& f);
  void start() override;
};

// The fix for a button at local x `initialPosition` on a screen of aspect ratio `aspect` (width /
// height); nothing for ratios outside the table (below 1.3, above 1.78, or not a number).
std::optional<float> positionFixFor(float aspect, float initialPosition);

}  // namespace game
