#pragma once
// The bow of an online archer: in step with the attack animation it shoots a cosmetic arrow with
// the force its unit aims (streamed to the client, so both devices see the same volleys). The
// archer's damage is the unit's own.
#include "engine/core/registry.h"
#include "game/core/bow_shooter.h"

namespace game {

class Archer : public BowShooter {
 public:
  void lateUpdate() override;

  static void describe(engine::Fields<Archer>& f);
};

}  // namespace game
