/*
 * Gives newArrow its launch push in the late update, once for each time addArrowForce is set. The
 * aim comes from the Character on the same object: its current target or, without one, its castle
 * attack position.
 */
#include "game/campaign/archer.h"

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/physics/rigidbody.h"
#include "game/campaign/character.h"
#include "game/core/bow_shot.h"

namespace game {

void archer::describe(engine::Fields<archer>& f) {
  f.field<engine::ObjectRef>("arrow", &archer::arrow)
      .field<engine::ObjectRef>("arrowSpawner", &archer::arrowSpawner)
      .field<engine::ObjectRef>("animationArrow", &archer::animationArrow)
      .field<bool>("shooting", &archer::shooting)
      .field<bool>("addArrowForce", &archer::addArrowForce)
      .field<engine::ObjectRef>("newArrow", &archer::newArrow)
      .field("shootingForce", &archer::shootingForce)
      .field<engine::Ref<engine::Animator>>("animator", &archer::animator);
}

void archer::lateUpdate() {
  // The flag stays set while the arrow, the spawner or the Character is missing, so the launch is
  // tried again next frame. It is cleared after one attempt, even when the arrow has no Rigidbody.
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
