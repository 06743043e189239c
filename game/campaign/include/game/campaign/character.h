#pragma once
// A fighting unit of either side: picks the nearest enemy castle part and marches on it, turns to
// fight enemy units within its engagement radius, deals damage per second of game time, walks to
// clicked points while selected, wanders when nothing is left, and dies below 1 life.
// Sides differ only by tags: attackTag and attackCastleTag name what the unit fights.
#include <string>
#include <vector>

#include "engine/core/class_wide.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

namespace engine {
class Animator;
class AudioSource;
class NavAgent;
class ParticleSystem;
}  // namespace engine

namespace game {

class TargetGrid;
class WalkArea;

class Character : public engine::Component {
 public:
  // ---- per template
  float lives = 0;
  float damage = 0;                  // per second of game time
  float minAttackDistance = 0;       // engagement radius [m]
  float castleStoppingDistance = 0;  // plus the part's size: the castle attack distance [m]
  int addGold = 0;                   // paid to the player when this unit dies, either side
  std::string attackTag;
  std::string attackCastleTag;
  engine::ObjectRef dieParticles;    // template, used when there is no ragdoll
  engine::ObjectRef ragdoll;         // template of the dead body
  std::string attackAudio;
  std::string runAudio;
  // ---- state
  bool selected = false;
  engine::ObjectRef currentTarget;
  engine::Vec3 castleAttackPosition{0, 0, 0};
  // ---- wizards
  bool wizard = false;
  engine::Ref<engine::ParticleSystem> spawnEffect;
  engine::ObjectRef skeleton;        // template of the summoned unit
  int skeletonAmount = 0;
  float newSkeletonsWaitTime = 0;    // seconds between summoning checks
  // ---- state
  engine::Ref<engine::NavAgent> agent;
  engine::ObjectRef health;
  engine::ObjectRef healthbar;
  engine::ObjectRef selectedObject;
  bool goingToClickedPos = false;
  float startLives = 0;
  float defaultStoppingDistance = 0;
  engine::ObjectRef castle;
  bool wizardSpawns = false;
  std::vector<engine::Ref<engine::Animator>> animators;
  engine::Vec3 targetPosition{0, 0, 0};
  engine::Ref<engine::AudioSource> source;
  engine::Vec3 randomTarget{0, 0, 0};  // zero: no wander point
  engine::Ref<WalkArea> area;
  engine::Ref<engine::ParticleSystem> dustEffect;

  void start() override;
  void update() override;

  void findClosestCastle();
  // Walks every shown object tagged attackTag: the nearest becomes the target, unless the target
  // held is within a couple of metres or an earlier one in the world's order is.
  void findCurrentTarget();
  // findCurrentTarget's answer from a grid of the same candidates.
  void findCurrentTargetIn(const TargetGrid& candidates);
  // Every shown unit but `except` picks its target again, as after a deployment or a death.
  static void retargetAll(engine::World& world, const Character* except = nullptr);
  // Benchmarks and tests set this to measure or check the grids against walking the lists.
  static inline engine::ClassWide<bool> plainTargetScans{false};
  engine::Vec3 getRandomPosition(const WalkArea& walkArea) const;
  void checkForClickedPosition();
  engine::Routine spawnSkeletons();
  void spawnSkeleton();
  engine::Routine die();

  static void describe(engine::Fields<Character>& f);

 private:
  void wander();
  void setAttacking(bool on);
  bool firstAnimatorAttacking() const;
  void setSpawning(bool on);
  void switchClip(const std::string& clip);
  void setAgentStopped(bool stopped);
  void setAgentDestination(const engine::Vec3& point);
  float agentStoppingDistance() const;
  void updateHealthBar();
};

}  // namespace game
