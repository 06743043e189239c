#pragma once
// The visible shooting of an archer unit: in step with the attack animation it throws an arrow
// from the bow toward the unit's target. The damage itself is the unit's Character damage.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

namespace engine {
class Animator;
}

namespace game {

class archer : public engine::Component {
 public:
  engine::ObjectRef arrow;           // template with Arrow, a Rigidbody and a trigger collider
  engine::ObjectRef arrowSpawner;    // the bow point on the unit
  engine::ObjectRef animationArrow;  // the arrow held in the hand during the draw
  bool shooting = false;             // true for 0.5 s after a shot
  bool addArrowForce = false;        // the newest arrow still has to be pushed
  engine::ObjectRef newArrow;
  float shootingForce = 0;           // distance to the aim point at the last push [m]
  engine::Ref<engine::Animator> animator;

  void start() override;
  void update() override;
  void lateUpdate() override;
  engine::Routine Shoot();

  static void describe(engine::Fields<archer>& f);
};

}  // namespace game
