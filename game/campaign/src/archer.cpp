#include "game/campaign/archer.h"

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/campaign/arrow.h"
#include "game/campaign/character.h"
#include "game/core/bow_shot.h"

namespace game {

void archer::describe(engine::Fields<archer>& f) {
  f.field("arrow", &archer::arrow)
      .field("arrowSpawner", &archer::arrowSpawner)
      .field("animationArrow", &archer::animationArrow)
      .field("shooting", &archer::shooting)
      .field("addArrowForce", &archer::addArrowForce)
      .field("newArrow", &archer::newArrow)
      .field("shootingForce", &archer::shootingForce)
      .field("animator", &archer::animator);
}

void archer::start() { animator = object().get<engine::Animator>(); }

void archer::update() {
  if (!animator) return;
  const double phase = bow::cyclePhase(animator->normalizedTime());
  if (phase >= bow::kShotPhase && animator->getBool("Attacking") && !shooting) startRoutine(Shoot());
  if (animationArrow) animationArrow->setShown(bow::heldArrowShown(phase));
}

engine::Routine archer::Shoot() {
  shooting = true;
  if (arrow && arrowSpawner) {
    newArrow = object().world().instantiate(*arrow, arrowSpawner->position(), arrowSpawner->rotation());
    if (auto* flying = newArrow->get<Arrow>()) flying->arrowOwner = &object();
    addArrowForce = true;
  }
  co_await engine::WaitSeconds{bow::kShotCooldown};
  shooting = false;
}

void archer::lateUpdate() {
  if (!addArrowForce || !newArrow || !arrowSpawner) return;
  const Character* unit = object().get<Character>();
  if (!unit) return;
  const engine::Vec3 aim = unit->currentTarget ? unit->currentTarget->position() : unit->castleAttackPosition;
  const engine::Vec3 here = object().position();
  shootingForce = engine::distance(here, aim);
  if (auto* body = newArrow->get<engine::Rigidbody>())
    body->addForce(object().transformDirection(bow::launchForce(here, aim)));
  addArrowForce = false;
}

}  // namespace game
