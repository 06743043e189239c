#pragma once
// The visible shooting of an archer unit: in step with the attack animation it throws an arrow
// from the bow toward the unit's target. The damage itself is the unit's Character damage.
#include "engine/core/registry.h"
#include "game/core/bow_shooter.h"

namespace game {

class archer : public BowShooter {
 public:
  float shootingForce = 0;  // distance to the aim point at the last push [m]

  void lateUpdate() override;

  static void describe(engine::Fields<archer>& f);
};

}  // namespace game
