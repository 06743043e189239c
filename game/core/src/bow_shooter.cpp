/*
 * Throws arrows in step with the attack animation: the update watches the cycle's phase and starts
 * the shot routine, which creates the arrow, flags it for its push and holds off further shots for
 * the cooldown.
 */
#include "game/core/bow_shooter.h"

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/core/arrow.h"
#include "game/core/bow_shot.h"

namespace game {

void BowShooter::start() { animator = object().get<engine::Animator>(); }

void BowShooter::update() {
  if (!animator) return;
  const double phase = bow::cyclePhase(animator->normalizedTime());
  if (phase >= bow::kShotPhase && animator->getBool("Attacking") && !shooting) startRoutine(Shoot());
  if (animationArrow) animationArrow->setShown(bow::heldArrowShown(phase));
}

engine::Routine BowShooter::Shoot() {
  shooting = true;
  if (arrow && arrowSpawner) {
    // Each device makes its own arrows: they are never networked.
    newArrow = object().world().instantiate(*arrow, arrowSpawner->position(), arrowSpawner->rotation());
    // The arrow's start copies its archer tag from this owner, so the owner must be set first.
    if (auto* flying = newArrow->get<Arrow>()) flying->arrowOwner = &object();
    addArrowForce = true;
  }
  co_await engine::WaitSeconds{bow::kShotCooldown};
  shooting = false;
}

}  // namespace game
