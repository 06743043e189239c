#pragma once
// The bow of an archer unit, the same in the campaign and the online battle: in step with the
// attack animation it throws an arrow from the bow point and shows the held arrow during the
// draw. How the newest arrow is pushed (toward what) is the unit's own: each archer's lateUpdate.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class Animator;
}

namespace game {

class BowShooter : public engine::Component {
 public:
  engine::ObjectRef arrow;           // template with Arrow, a Rigidbody and a trigger collider
  engine::ObjectRef arrowSpawner;    // the bow point on the unit
  engine::ObjectRef animationArrow;  // the arrow held in the hand during the draw
  bool shooting = false;             // true for the cooldown after a shot
  bool addArrowForce = false;        // the newest arrow still has to be pushed
  engine::ObjectRef newArrow;
  engine::Ref<engine::Animator> animator;

  void start() override;
  void update() override;
  engine::Routine Shoot();
};

}  // namespace game
