#include "game/online/archer.h"

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/campaign/arrow.h"
#include "game/core/bow_shot.h"
#include "game/online/unit.h"

namespace game {

void Archer::describe(engine::Fields<Archer>& f) {
  f.field("arrow", &Archer::arrow)
      .field("arrowSpawner", &Archer::arrowSpawner)
      .field("animationArrow", &Archer::animationArrow)
      .field("shooting", &Archer::shooting)
      .field("addArrowForce", &Archer::addArrowForce)
      .field("newArrow", &Archer::newArrow)
      .field("animator", &Archer::animator);
}

void Archer::start() { animator = object().get<engine::Animator>(); }

void Archer::update() {
  if (!animator) return;
  const double phase = bow::cyclePhase(animator->normalizedTime());
  if (phase >= bow::kShotPhase && animator->getBool("Attacking") && !shooting) startRoutine(Shoot());
  if (animationArrow) animationArrow->setShown(bow::heldArrowShown(phase));
}

engine::Routine Archer::Shoot() {
  shooting = true;
  if (arrow && arrowSpawner) {
    // Each device makes its own arrows: they are never networked.
    newArrow = object().world().instantiate(*arrow, arrowSpawner->position(), arrowSpawner->rotation());
    if (auto* flying = newArrow->get<Arrow>()) flying->arrowOwner = &object();
    addArrowForce = true;
  }
  co_await engine::WaitSeconds{bow::kShotCooldown};
  shooting = false;
}

void Archer::lateUpdate() {
  if (!addArrowForce || !newArrow || !arrowSpawner) return;
  if (const Unit* unit = object().get<Unit>())
    if (auto* body = newArrow->get<engine::Rigidbody>()) body->addForce(object().transformDirection(unit->arrowForce));
  addArrowForce = false;
}

}  // namespace game
