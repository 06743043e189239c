#include "game/campaign/archer.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/campaign/arrow.h"
#include "game/campaign/character.h"

namespace game {

namespace {
constexpr double kShotPhase = 0.95;      // arrows leave in the last 5 per cent of the attack cycle
constexpr double kDrawPhase = 0.25;      // the held arrow shows from here up to the shot
constexpr double kShotCooldown = 0.5;    // game seconds
constexpr float kUpwardPerMetre = 12;    // push per metre of distance to the aim point
constexpr float kUpwardPerRise = 45;     // push per metre the aim point stands higher
constexpr float kForwardPerMetre = 55;
}  // namespace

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
  double whole = 0;
  const double phase = std::modf(animator->normalizedTime(), &whole);
  if (phase >= kShotPhase && animator->getBool("Attacking") && !shooting) startRoutine(Shoot());
  if (animationArrow) animationArrow->setShown(phase > kDrawPhase && phase < kShotPhase);
}

engine::Routine archer::Shoot() {
  shooting = true;
  if (arrow && arrowSpawner) {
    newArrow = object().world().instantiate(*arrow, arrowSpawner->position(), arrowSpawner->rotation());
    if (auto* flying = newArrow->get<Arrow>()) flying->arrowOwner = &object();
    addArrowForce = true;
  }
  co_await engine::WaitSeconds{kShotCooldown};
  shooting = false;
}

void archer::lateUpdate() {
  if (!addArrowForce || !newArrow || !arrowSpawner) return;
  const Character* unit = object().get<Character>();
  if (!unit) return;
  const engine::Vec3 aim = unit->currentTarget ? unit->currentTarget->position() : unit->castleAttackPosition;
  const engine::Vec3 here = object().position();
  const float d = engine::distance(here, aim);
  shootingForce = d;
  const engine::Vec3 local{0, kUpwardPerMetre * d + kUpwardPerRise * (aim.y - here.y), kForwardPerMetre * d};
  if (auto* body = newArrow->get<engine::Rigidbody>()) body->addForce(object().transformDirection(local));
  addArrowForce = false;
}

}  // namespace game
