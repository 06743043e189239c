/*
 * Runs one fighting unit: each frame it picks between a clicked order, a nearby target, the castle
 * and wandering, and steers its agent, animators and sound to match. Damage goes straight into the
 * lives of the Character or Castle under attack, and a unit notices its own death in its own
 * update. Targets are chosen by tag, for one unit alone or for all units together through grids
 * built once per tag. start must have filled the component references before update or the
 * skeleton routine uses them.
 */
#include "game/campaign/character.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/input/input.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics.h"
#include "engine/ui/slider.h"
#include "game/campaign/castle.h"
#include "game/campaign/character_manager.h"
#include "game/campaign/manager.h"
#include "game/campaign/mobile_modes.h"
#include "game/campaign/target_grid.h"
#include "game/campaign/walk_area.h"
#include "game/core/pointer_frame.h"

namespace game {

using engine::Vec3;

namespace {

constexpr float kKeepTargetWithin = 2;    // a target this close is kept when targets are picked again
constexpr float kWanderStoppingDistance = 2;
constexpr float kNewWanderPointWithin = 3;
constexpr float kClickArrivalSlack = 1;

const Vec3 kNoPoint{0, 0, 0};

// Kept from one death's re-targeting to the next, so that it allocates nothing once they have grown.
struct RetargetBuffers {
  std::vector<Character*> units;
  std::vector<engine::Object*> candidates;
  std::vector<std::pair<std::string, TargetGrid>> grids;  // by attack tag
};
engine::ClassWide<RetargetBuffers> retargetBuffers{RetargetBuffers{}};

}  // namespace

void Character::describe(engine::Fields<Character>& f) {
  f.field("lives", &Character::lives)
      .field("damage", &Character::damage)
      .field("minAttackDistance", &Character::minAttackDistance)
      .field("castleStoppingDistance", &Character::castleStoppingDistance)
      .field("addGold", &Character::addGold)
      .field("attackTag", &Character::attackTag)
      .field("attackCastleTag", &Character::attackCastleTag)
      .field("dieParticles", &Character::dieParticles)
      .field("ragdoll", &Character::ragdoll)
      .field("attackAudio", &Character::attackAudio)
      .field("runAudio", &Character::runAudio)
      .field("selected", &Character::selected)
      .field("currentTarget", &Character::currentTarget)
      .field("castleAttackPosition", &Character::castleAttackPosition)
      .field("wizard", &Character::wizard)
      .field("spawnEffect", &Character::spawnEffect)
      .field("skeleton", &Character::skeleton)
      .field("skeletonAmount", &Character::skeletonAmount)
      .field("newSkeletonsWaitTime", &Character::newSkeletonsWaitTime)
      .field("agent", &Character::agent)
      .field("health", &Character::health)
      .field("healthbar", &Character::healthbar)
      .field("selectedObject", &Character::selectedObject)
      .field("goingToClickedPos", &Character::goingToClickedPos)
      .field("startLives", &Character::startLives)
      .field("defaultStoppingDistance", &Character::defaultStoppingDistance)
      .field("castle", &Character::castle)
      .field("wizardSpawns", &Character::wizardSpawns)
      .field("animators", &Character::animators)
      .field("targetPosition", &Character::targetPosition)
      .field("source", &Character::source)
      .field("randomTarget", &Character::randomTarget)
      .field("area", &Character::area)
      .field("dustEffect", &Character::dustEffect);
  f.op("findClosestCastle", &Character::findClosestCastle).op("findCurrentTarget", &Character::findCurrentTarget);
}

void Character::start() {
  engine::Object& self = object();
  source = self.get<engine::AudioSource>();
  selected = false;
  goingToClickedPos = false;
  agent = self.get<engine::NavAgent>();
  animators.clear();
  for (engine::Animator* a : self.getAllInChildren<engine::Animator>(true)) animators.emplace_back(a);

  health = self.findChild("Health");
  healthbar = health ? health->findChild("Healthbar") : nullptr;
  if (health) health->setShown(false);
  selectedObject = self.findChild("selected object");
  if (selectedObject) selectedObject->setShown(false);

  if (healthbar)
    if (auto* slider = healthbar->get<engine::ui::Slider>()) slider->setMaxValue(lives);
  // update leaves the health bar alone until lives differs from this value.
  startLives = lives;
  // Needs agent from above; without one it is 0. update restores this value after wander has
  // lowered the agent's distance.
  defaultStoppingDistance = agentStoppingDistance();

  findClosestCastle();
  if (engine::Object* dust = self.findChild("dust")) dustEffect = dust->get<engine::ParticleSystem>();
  if (wizard) startRoutine(spawnSkeletons());
  area = self.world().findComponent<WalkArea>();
}

// Keeps the first of equally near castles. When no object has the tag, castleAttackPosition keeps
// its earlier value, so a unit may still walk to the place where its last castle stood.
void Character::findClosestCastle() {
  const Vec3 here = object().position();
  float nearest = std::numeric_limits<float>::infinity();
  object().world().forEachWithTag(attackCastleTag, [&](engine::Object* candidate) {
    const float d = engine::distance(here, candidate->position());
    if (d < nearest) {
      nearest = d;
      castle = candidate;
    }
  });
  if (castle) castleAttackPosition = castle->position();
}

void Character::findCurrentTarget() {
  const Vec3 here = object().position();
  float nearest = std::numeric_limits<float>::infinity();
  object().world().forEachWithTag(attackTag, [&](engine::Object* candidate) {
    const float d = engine::distance(here, candidate->position());
    if (d >= nearest) return;
    nearest = d;
    // Tested anew for each nearer candidate, so the first one chosen within 2 units stays:
    // candidates at distances 5, 1.5 and 1, in that order, end on 1.5 although 1 is nearer.
    // findCurrentTargetIn has to give the same answer.
    const bool keepCurrent =
        currentTarget && engine::distance(here, currentTarget->position()) <= kKeepTargetWithin;
    if (!keepCurrent) currentTarget = candidate;
  });
}

void Character::findCurrentTargetIn(const TargetGrid& candidates) {
  if (!candidates.usable()) return findCurrentTarget();
  const Vec3 here = object().position();
  // An infinite or NaN position is left to the plain scan, so that the grid is only asked about
  // finite points.
  if (!std::isfinite(here.x) || !std::isfinite(here.y) || !std::isfinite(here.z)) return findCurrentTarget();
  if (candidates.empty()) return;
  if (currentTarget && engine::distance(here, currentTarget->position()) <= kKeepTargetWithin) return;
  // Walking the list, the first candidate within reach is the first one kept; without one, the
  // walk ends on the nearest.
  engine::Object* pick = candidates.firstWithin(here, kKeepTargetWithin);
  currentTarget = pick ? pick : candidates.nearest(here);
}

// Makes each unit but the excepted one choose its target again. plainTargetScans takes the slow
// way, one full tag scan per unit; otherwise units with the same attackTag share a grid. The
// buffers are shared by all calls, so a call must not start while another is running.
void Character::retargetAll(engine::World& world, const Character* except) {
  RetargetBuffers& kept = retargetBuffers.value();
  world.findAllComponents(kept.units);
  if (plainTargetScans) {
    for (Character* unit : kept.units)
      if (unit != except) unit->findCurrentTarget();
    return;
  }
  // Nothing moves, appears or goes while the units choose, so one grid per tag answers them all.
  size_t built = 0;  // the grids of this call: the first `built` of the kept ones
  // Slots from built onwards may hold grids of an earlier call, and the search ignores them until
  // they are rebuilt. With attack tags A, B, A the first two units build slots 0 and 1 and the
  // third reuses slot 0.
  for (Character* unit : kept.units) {
    if (unit == except) continue;
    size_t at = 0;
    while (at < built && kept.grids[at].first != unit->attackTag) ++at;
    if (at == built) {
      if (built == kept.grids.size()) kept.grids.emplace_back();
      kept.grids[at].first = unit->attackTag;
      kept.candidates.clear();
      world.forEachWithTag(unit->attackTag, [&](engine::Object* o) { kept.candidates.push_back(o); });
      kept.grids[at].second.build(kept.candidates);
      ++built;
    }
    unit->findCurrentTargetIn(kept.grids[at].second);
  }
}

Vec3 Character::getRandomPosition(const WalkArea& walkArea) const {
  const float rx = engine::Random::range(-walkArea.area.x / 2, walkArea.area.x / 2);
  const float rz = engine::Random::range(-walkArea.area.z / 2, walkArea.area.z / 2);
  // The ray starts at the top face of the box and is as long as the box is high, so it covers the
  // full height: centre y 5 and area y 10 search from 10 down to 0.
  const Vec3 from{walkArea.center.x + rx, walkArea.center.y + walkArea.area.y / 2, walkArea.center.z + rz};
  engine::RaycastHit hit;
  if (!engine::Physics::raycastDown(from, walkArea.area.y, hit)) return kNoPoint;
  return hit.point;
}

void Character::update() {
  engine::Object& self = object();
  const float dt = engine::Time::deltaTime();

  // Both flags are taken before the searches. A unit that lacked castle and target at the start of
  // the frame wanders this once even if a search has just succeeded, and goes for its find in the
  // next frame.
  const bool castleMissing = !castle;
  if (castleMissing) findClosestCastle();
  if (lives != startLives) updateHealthBar();
  const bool targetMissing = !currentTarget;
  if (targetMissing) findCurrentTarget();
  if (lives < 1) startRoutine(die());

  if (engine::ParticleSystem* dust = dustEffect.get()) {
    const bool attacking = firstAnimatorAttacking();
    if (!attacking && !dust->isPlaying()) dust->play();
    else if (attacking && dust->isPlaying()) dust->stop();
  }

  checkForClickedPosition();

  if (castleMissing && targetMissing && !goingToClickedPos) {
    wander();
    return;
  }
  if (engine::NavAgent* a = agent.get(); a && a->stoppingDistance != defaultStoppingDistance)
    a->stoppingDistance = defaultStoppingDistance;

  const Vec3 here = self.position();
  if (goingToClickedPos) {
    // With a stopping distance of 2 the order counts as done closer than 3. Until then the return
    // below keeps the unit from chasing targets or the castle.
    if (engine::distance(here, targetPosition) < agentStoppingDistance() + kClickArrivalSlack) {
      goingToClickedPos = false;
      if (!wizardSpawns) setAgentStopped(false);
    }
    return;
  }

  if (engine::Object* target = currentTarget.get();
      target && engine::distance(here, target->position()) < minAttackDistance) {
    if (!wizardSpawns) setAgentStopped(false);
    const Vec3 targetPos = target->position();
    setAgentDestination(targetPos);
    const bool inReach = engine::distance(here, targetPos) <= agentStoppingDistance();
    if (inReach) {
      self.lookAt(Vec3(targetPos.x, here.y, targetPos.z));
      setAttacking(true);
      switchClip(attackAudio);
      // Damage is a rate per second: 10 damage in a frame of 0.02 seconds takes 0.2 lives.
      if (auto* enemy = target->get<Character>()) enemy->lives -= damage * dt;
    }
    if (!firstAnimatorAttacking() || inReach || wizardSpawns) return;
    // The target moved out of reach while we were attacking it.
    setAttacking(false);
    switchClip(runAudio);
    return;
  }

  if (!wizardSpawns) setAgentStopped(false);
  setAgentDestination(castleAttackPosition);
  Castle* part = castle ? castle->get<Castle>() : nullptr;
  // The part's size widens the reach, as the distance is measured to the stored castle position: a
  // stopping distance of 3 and a size of 2 strike from 5.
  if (part && engine::distance(here, castleAttackPosition) <= castleStoppingDistance + part->size) {
    setAgentStopped(true);
    setAttacking(true);
    part->lives -= damage * dt;
    switchClip(attackAudio);
    return;
  }
  // While skeletons are being summoned the routine has stopped the agent, and restarting it here
  // would break that.
  if (wizardSpawns) return;
  setAgentStopped(false);
  setAttacking(false);
  switchClip(runAudio);
}

void Character::updateHealthBar() {
  if (!health) return;
  if (!health->shownSelf()) health->setShown(true);
  if (engine::Camera* cam = engine::Camera::main()) {
    const Vec3 p = object().position();
    // Aims at the point opposite the camera, seen from the unit, so the bar's forward axis points
    // away from the camera: a unit at x 10 and a camera at x 4 give x 16.
    health->lookAt(2.0f * p - cam->object().position());
  }
  if (healthbar)
    if (auto* slider = healthbar->get<engine::ui::Slider>()) slider->setValue(lives);
}

void Character::wander() {
  if (!area) return;
  if (engine::NavAgent* a = agent.get(); a && a->stoppingDistance > kWanderStoppingDistance)
    a->stoppingDistance = kWanderStoppingDistance;
  // Picks a new point before the old one is reached, 3 being more than the largest stopping
  // distance of 2, so the agent need not halt in between. A missed ray gives kNoPoint, and the
  // next call tries again.
  if (randomTarget == kNoPoint || engine::distance(object().position(), randomTarget) < kNewWanderPointWithin)
    randomTarget = getRandomPosition(*area);
  if (randomTarget == kNoPoint) return;
  if (firstAnimatorAttacking()) {
    setAttacking(false);
    switchClip(runAudio);
  }
  setAgentStopped(false);
  setAgentDestination(randomTarget);
}

// Without an object named Mobile, mouse button 1 gives the order; with one it is button 0, and
// only in selectionModeMove. An accepted point overrides targets and castle through
// goingToClickedPos until the unit arrives.
void Character::checkForClickedPosition() {
  if (!selected) return;
  const bool touchLayer = object().world().findByName("Mobile") != nullptr;
  const bool click = (!touchLayer && engine::Input::getMouseButtonDown(1)) ||
                     (touchLayer && engine::Input::getMouseButtonDown(0) && MobileModes::selectionModeMove);
  if (!click) return;
  const std::optional<Vec3> point = pointedGround();
  if (!point) return;

  setAgentStopped(false);
  setAgentDestination(*point);
  targetPosition = *point;
  goingToClickedPos = true;
  setAttacking(false);
  switchClip(runAudio);
  if (engine::Object* marker = CharacterManager::target.get()) {
    marker->setPosition(*point);
    marker->setShown(true);
  }
}

// Has no end of its own and pauses for newSkeletonsWaitTime after each pass, even when nothing was
// summoned. wizardSpawns tells update not to restart the agent during a summoning.
engine::Routine Character::spawnSkeletons() {
  if (spawnEffect) spawnEffect->stop();
  for (;;) {
    const bool targetOutOfRange =
        !currentTarget || engine::distance(object().position(), currentTarget->position()) >= minAttackDistance;
    if (!firstAnimatorAttacking() && targetOutOfRange) {
      wizardSpawns = true;
      setAgentStopped(true);
      setSpawning(true);
      co_await engine::WaitSeconds{0.5};
      if (spawnEffect) spawnEffect->play();
      for (int i = 0; i < skeletonAmount; ++i) {
        spawnSkeleton();
        // Spreads the batch over 2 seconds: 4 skeletons come 0.5 seconds apart. An amount of 0
        // skips the loop, so this never divides by zero.
        co_await engine::WaitSeconds{2.0 / skeletonAmount};
      }
      if (spawnEffect) spawnEffect->stop();
      co_await engine::WaitSeconds{0.5};
      wizardSpawns = false;
      setSpawning(false);
    }
    co_await engine::WaitSeconds{newSkeletonsWaitTime};
  }
}

void Character::spawnSkeleton() {
  if (!skeleton) return;
  const Vec3 offset{engine::Random::range(1.0f, 2.0f), 0, engine::Random::range(-0.5f, 0.5f)};
  object().world().instantiate(*skeleton, object().position() + offset, engine::identityRotation());
}

// Pays addGold whatever the unit's tag, counts the kill only for enemies, and lets the other units
// choose again before the object goes at the end of the frame. dieParticles are used only when
// there is no ragdoll.
engine::Routine Character::die() {
  engine::Object& self = object();
  engine::World& world = self.world();
  if (!ragdoll) {
    if (dieParticles) {
      engine::Object* effect =
          world.instantiate(*dieParticles, self.position() + Vec3(0, 2, 0), self.rotation());
      if (engine::Object* manager = world.findByName("Manager")) effect->setParent(manager, true);
    }
  } else {
    world.instantiate(*ragdoll, self.position(), self.rotation());
  }
  CharacterManager::gold += addGold;
  if (self.compareTag("Enemy")) ++Manager::enemiesKilled;
  retargetAll(world, this);
  co_await engine::EndOfFrame{};
  world.destroy(&self);
}

// Each reference is resolved once: these run several times per unit and frame.
void Character::setAttacking(bool on) {
  for (const auto& ref : animators)
    if (engine::Animator* a = ref.get()) a->setBool("Attacking", on);
}

// The first animator speaks for all, since setAttacking writes the same value to each; without one
// the unit counts as not attacking.
bool Character::firstAnimatorAttacking() const {
  const engine::Animator* a = animators.empty() ? nullptr : animators.front().get();
  return a && a->getBool("Attacking");
}

void Character::setSpawning(bool on) {
  if (engine::Animator* a = animators.empty() ? nullptr : animators.front().get()) a->setBool("Spawning", on);
}

void Character::switchClip(const std::string& clip) {
  engine::AudioSource* s = source.get();
  // Callers ask for the same clip frame after frame; this keeps it from starting over each time.
  if (!s || s->clip() == clip) return;
  s->setClip(clip);
  s->play();
}

void Character::setAgentStopped(bool stopped) {
  if (engine::NavAgent* a = agent.get()) a->isStopped = stopped;
}

void Character::setAgentDestination(const Vec3& point) {
  if (engine::NavAgent* a = agent.get()) a->setDestination(point);
}

float Character::agentStoppingDistance() const {
  const engine::NavAgent* a = agent.get();
  return a ? a->stoppingDistance : 0.0f;
}

}  // namespace game
