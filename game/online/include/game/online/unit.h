#pragma once
// A troop or skeleton of the online battle. The master client owns every unit and runs its whole
// behaviour: the nearest enemy unit or castle part, the walk there, damage, move orders, wizards'
// skeletons and death. The client shows copies that follow the master client's stream, except in
// a copy's first second, when the copy steers itself so that it does not stand still while the
// first messages arrive.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/net/world/network_streamed.h"

namespace engine {
class Animator;
class NavAgent;
class ParticleSystem;
namespace ui {
class Image;
}
}  // namespace engine

namespace game {

class Unit : public engine::Component, public engine::net::NetworkStreamed {
 public:
  // ---- per unit template
  float health = 0;
  float damage = 0;                  // per second of game time
  float minAttackDistance = 0;       // enemy units within this are engaged [m]
  float castleStoppingDistance = 0;  // castle parts nearer than this are attacked [m]
  engine::ObjectRef dieEffect;       // template, created over the network
  engine::Ref<engine::ui::Image> healthBar;
  engine::Color masterClientColor;
  engine::Color clientColor;
  std::string clientCastle;
  std::string masterClientCastle;
  std::string clientUnit;
  std::string masterClientUnit;
  std::string unitType;              // shown in kill labels
  engine::ObjectRef selectedObject;
  bool wizard = false;
  engine::Ref<engine::ParticleSystem> spawnEffect;
  int skeletonCount = 0;
  float skeletonDelay = 0;           // seconds between summoning attempts

  // ---- run-time
  std::string attackTag;
  std::string castleAttackTag;
  float startHealth = 0;
  float defaultStoppingDistance = 0;
  float lastSerializeTime = 0;       // game time of the last stream message read (client)
  engine::Vec3 lastPosition{0, 0, 0};
  float clientSpeed = 0;             // estimated from the stream [m/s] (client)
  engine::ObjectRef enemyCastle;
  engine::Ref<engine::NavAgent> agent;
  std::vector<engine::Ref<engine::Animator>> anims;
  bool selected = false;
  bool local = false;                // belongs to this device's player
  engine::Vec3 arrowForce{0, 0, 0};  // in the unit's own frame
  bool master = false;
  bool archer = false;
  bool wizardSpawns = false;
  bool clientStarted = false;
  engine::Vec3 position{0, 0, 0};    // target from the stream (client)
  engine::Quat rotation = engine::identityRotation();
  engine::Vec3 clickedPosition{0, 0, 0};  // zero: no move order

  void created() override;
  void start() override;
  void update() override;

  void SetLocalState(bool value);
  void StartSkeletonSpawner();
  void Die();
  void MoveToClick(engine::Vec3 point);

  void SetUnitColor();
  void SetTags();
  void UnitUpdate();
  void Navigate();
  void AttackCastle();
  engine::Object* GetTarget(const std::string& tag) const;
  void LookAt(const engine::Object& target);
  void CheckState(bool attack);
  void SetAnim(bool attacking);
  void UpdateArrowForce(engine::Vec3 targetPosition);
  void EstimateSpeed();
  void WizardSpawnState(bool state);
  void SpawnSkeleton();
  engine::Routine StartClient();
  engine::Routine SpawnSkeletons();
  engine::Routine SpawnSkeletonsLocal();

  // A master's unit: on the master client its own units, on the client the others.
  bool mastersUnit() const { return local == master; }

  void writeStream(engine::net::StreamWriter& out) override;
  void readStream(engine::net::StreamReader& in) override;

  static void describe(engine::Fields<Unit>& f);

 private:
  bool animatorAttacking() const;
  void setAgentStopped(bool stopped);
  void followStream();
  void showHealth();
};

}  // namespace game
