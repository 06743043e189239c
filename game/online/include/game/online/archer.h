#pragma once
// The bow of an online archer: in step with the attack animation it shoots a cosmetic arrow with
// the force its unit aims (streamed to the client, so both devices see the same volleys). The
// archer's damage is the unit's own.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

namespace engine {
class Animator;
}

namespace game {

class Archer : public engine::Component {
 public:
  engine::ObjectRef arrow;           // template with Arrow and a Rigidbody
  engine::ObjectRef arrowSpawner;    // the bow point on the unit
  engine::ObjectRef animationArrow;  // the arrow held during the draw
  bool shooting = false;             // true for a short while after a shot
  bool addArrowForce = false;        // the newest arrow still has to be pushed
  engine::ObjectRef newArrow;
  engine::Ref<engine::Animator> animator;

  void start() override;
  void update() override;
  void lateUpdate() override;
  engine::Routine Shoot();

  static void describe(engine::Fields<Archer>& f);
};

}  // namespace game
