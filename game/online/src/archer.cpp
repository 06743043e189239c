/*
 * Gives a newly shot arrow the force its unit aims, in the late update after addArrowForce was
 * raised.
 */
#include "game/online/archer.h"

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/physics/rigidbody.h"
#include "game/online/unit.h"

namespace game {

void Archer::describe(engine::Fields<Archer>& f) {
  // These members are inherited, so the field type is named to let the base-class member pointer
  // convert to one of Archer.
  f.field<engine::ObjectRef>("arrow", &Archer::arrow)
      .field<engine::ObjectRef>("arrowSpawner", &Archer::arrowSpawner)
      .field<engine::ObjectRef>("animationArrow", &Archer::animationArrow)
      .field<bool>("shooting", &Archer::shooting)
      .field<bool>("addArrowForce", &Archer::addArrowForce)
      .field<engine::ObjectRef>("newArrow", &Archer::newArrow)
      .field<engine::Ref<engine::Animator>>("animator", &Archer::animator);
}

void Archer::lateUpdate() {
  if (!addArrowForce || !newArrow || !arrowSpawner) return;
  if (const Unit* unit = object().get<Unit>())
    if (auto* body = newArrow->get<engine::Rigidbody>()) body->addForce(object().transformDirection(unit->arrowForce));
  // Cleared even without a Unit or Rigidbody; the early return above leaves it raised.
  addArrowForce = false;
}

}  // namespace game
