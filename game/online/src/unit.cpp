/*
 * Drives one unit of an online battle: walking, fighting, dying and, for wizards, summoning. The
 * master client simulates every unit and streams health, position, rotation, animation and arrow
 * force. Another client steers its copy itself for the first second and afterwards moves it toward
 * the streamed values. In the simulation a clicked order comes first, then a near enemy, then the
 * enemy castle. Side, colour and tags come from local, which the master sends to the others
 * through SetLocalState.
 */
#include "game/online/unit.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/camera/camera.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/nav/nav_agent.h"
#include "engine/net/world/net_math.h"
#include "engine/net/world/network_identity.h"
#include "engine/ui/image.h"
#include "game/core/bow_shot.h"
#include "game/online/archer.h"
#include "game/online/castle_multiplayer.h"
#include "game/online/online_service.h"

namespace game {

using engine::Vec3;

namespace {

constexpr float kOrderStoppingDistance = 2;  // units under a move order stop this near the point [m]
// An agent may halt slightly outside its stopping distance. Under a move order, 2 + 0.1 means that
// anything nearer than 2.1 m has arrived.
constexpr float kReachSlack = 0.1f;          // within the stopping distance plus this counts as there
constexpr double kClientSteeringSeconds = 1;
constexpr float kTurnPerSecond = 4;          // blend weight per second toward the streamed rotation
// Each limit that health has reached calls Die once per pass: at -150 the tests for 0 and -100
// both hold, those for -200 and -300 do not.
constexpr float kHealthTests[] = {0, -100, -200, -300};
// The origin marks the absence of an order, so clickedPosition is reset to it on arrival.
const Vec3 kNoOrder{0, 0, 0};

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A rotation from the stream, usable once normalised: finite and not the zero quaternion.
bool usableRotation(const engine::Quat& q) {
  // One test covers several cases: a NaN or infinite component, or squares that overflow, make the
  // length non-finite, and a length near zero would spoil the later normalisation.
  const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return std::isfinite(len) && len > 1e-6f;
}

// Both remote calls of a unit come from the master client only.
bool sentByMasterClient(const engine::Object& unit, std::string_view method) {
  // Without a client there is no network world and hence no remote sender, so the 0 passed as the
  // expected actor is never compared.
  const engine::net::NetClient* client = online::clientOf(unit);
  return online::acceptCallFrom(unit, client ? client->masterActor() : 0, method);
}

}  // namespace

void Unit::describe(engine::Fields<Unit>& f) {
  f.field("health", &Unit::health)
      .field("damage", &Unit::damage)
      .field("minAttackDistance", &Unit::minAttackDistance)
      .field("castleStoppingDistance", &Unit::castleStoppingDistance)
      .field("dieEffect", &Unit::dieEffect)
      .field("healthBar", &Unit::healthBar)
      .field("masterClientColor", &Unit::masterClientColor)
      .field("clientColor", &Unit::clientColor)
      .field("clientCastle", &Unit::clientCastle)
      .field("masterClientCastle", &Unit::masterClientCastle)
      .field("clientUnit", &Unit::clientUnit)
      .field("masterClientUnit", &Unit::masterClientUnit)
      .field("unitType", &Unit::unitType)
      .field("selectedObject", &Unit::selectedObject)
      .field("wizard", &Unit::wizard)
      .field("spawnEffect", &Unit::spawnEffect)
      .field("skeletonCount", &Unit::skeletonCount)
      .field("skeletonDelay", &Unit::skeletonDelay)
      .field("attackTag", &Unit::attackTag)
      .field("castleAttackTag", &Unit::castleAttackTag)
      .field("startHealth", &Unit::startHealth)
      .field("defaultStoppingDistance", &Unit::defaultStoppingDistance)
      .field("lastSerializeTime", &Unit::lastSerializeTime)
      .field("lastPosition", &Unit::lastPosition)
      .field("clientSpeed", &Unit::clientSpeed)
      .field("enemyCastle", &Unit::enemyCastle)
      .field("agent", &Unit::agent)
      .field("anims", &Unit::anims)
      .field("selected", &Unit::selected)
      .field("local", &Unit::local)
      .field("arrowForce", &Unit::arrowForce)
      .field("master", &Unit::master)
      .field("archer", &Unit::archer)
      .field("wizardSpawns", &Unit::wizardSpawns)
      .field("clientStarted", &Unit::clientStarted)
      .field("position", &Unit::position)
      .field("rotation", &Unit::rotation)
      .field("clickedPosition", &Unit::clickedPosition);
  // The rpc calls in start and SpawnSkeletons use these same strings, so each pair must be changed
  // together.
  f.remoteOp("SetLocalState", &Unit::SetLocalState).remoteOp("StartSkeletonSpawner", &Unit::StartSkeletonSpawner);
}

void Unit::created() {
  // Stream messages can be read before the first frame: the parts they drive are known from here.
  engine::Object& self = object();
  // Hidden animators are collected too. Their order matters, because the first one answers for the
  // whole unit in animatorAttacking.
  anims.clear();
  for (engine::Animator* a : self.getAllInChildren<engine::Animator>(true)) anims.emplace_back(a);
  agent = self.get<engine::NavAgent>();
  // Gives followStream a valid rotation to turn toward even if no message has been read yet.
  rotation = self.rotation();
}

void Unit::start() {
  engine::Object& self = object();
  // The role is read once here, and the other methods rely on this stored value.
  master = online::isMasterClient(self);
  archer = self.get<Archer>() != nullptr;
  startHealth = health;
  if (master) {
    defaultStoppingDistance = agent ? agent->stoppingDistance : 0;
    // local depends on the device, so the value is inverted for the others: a unit with local true
    // on the master arrives there as false. The call does not come back to the sender, which is
    // why the master sets its colour and tags itself below.
    if (auto* identity = self.get<engine::net::NetworkIdentity>())
      identity->rpc("SetLocalState", engine::net::RpcTarget::Others, {!local});
    SetUnitColor();
    SetTags();
    if (wizard) startRoutine(SpawnSkeletons());
  } else {
    // A message read before start has already set position and lastPosition, and the object's own
    // position must not replace them.
    if (lastSerializeTime == 0) {  // no stream message came with the creation
      position = self.position();
      lastPosition = position;
    }
    startRoutine(StartClient());
  }
}

void Unit::update() {
  // The master simulates for the whole life of the unit, another client only until StartClient
  // sets clientStarted.
  if (master || !clientStarted) UnitUpdate();
  else followStream();
  if (object().isRemoved()) return;  // died this frame
  showHealth();
  if (selectedObject) selectedObject->setShown(selected);
}

void Unit::SetLocalState(bool value) {
  if (!sentByMasterClient(object(), "SetLocalState")) return;
  local = value;
  SetUnitColor();
  SetTags();
}

void Unit::SetUnitColor() {
  if (healthBar) healthBar->color = mastersUnit() ? masterClientColor : clientColor;
}

// The unit's own tag and the two it attacks must name opposite sides, since GetTarget finds
// enemies by tag alone. A changed side therefore needs all three set together.
void Unit::SetTags() {
  if (mastersUnit()) {
    object().setTag(masterClientUnit);
    attackTag = clientUnit;
    castleAttackTag = clientCastle;
  } else {
    object().setTag(clientUnit);
    attackTag = masterClientUnit;
    castleAttackTag = masterClientCastle;
  }
}

engine::Routine Unit::StartClient() {
  co_await engine::WaitSeconds{kClientSteeringSeconds};
  clientStarted = true;
  // From here followStream writes the position itself, and an agent still running would pull the
  // object along its own path.
  if (agent) agent->setEnabled(false);
}

void Unit::UnitUpdate() {
  if (clickedPosition == kNoOrder) {
    Navigate();
  } else {
    if (agent) {
      agent->setDestination(clickedPosition);
      // The stopping distance also shows whether this order has been set up. The first pass
      // releases an agent that an earlier castle attack had stopped; later passes skip this.
      if (agent->stoppingDistance != kOrderStoppingDistance) {
        agent->isStopped = false;
        agent->stoppingDistance = kOrderStoppingDistance;
      }
    }
    const float stopping = agent ? agent->stoppingDistance : kOrderStoppingDistance;
    if (engine::distance(object().position(), clickedPosition) < stopping + kReachSlack) {
      // Restores the distance used for fighting and clears the order, so the next frame goes back
      // to Navigate.
      if (agent) agent->stoppingDistance = defaultStoppingDistance;
      clickedPosition = kNoOrder;
    } else if (animatorAttacking()) {
      // A unit called away in mid-fight must drop its attack animation, as the stream and the
      // wizard's summoning both read that state.
      SetAnim(false);
    }
  }
  // Die is safe to reach more than once: only the first run finds the unit still here.
  for (float limit : kHealthTests)
    if (health <= limit) Die();
}

// Takes the nearest enemy unit if it is within minAttackDistance, which works as an upper limit
// despite its name; otherwise the castle becomes the goal. Within that range the unit keeps
// following the target and strikes once it is close enough.
void Unit::Navigate() {
  engine::Object* target = GetTarget(attackTag);
  const Vec3 here = object().position();
  if (!target || engine::distance(here, target->position()) > minAttackDistance) {
    AttackCastle();
    return;
  }
  const Vec3 targetPosition = target->position();
  if (agent) {
    agent->setDestination(targetPosition);
    if (agent->isStopped) agent->isStopped = false;
  }
  const float stopping = agent ? agent->stoppingDistance : 0;
  // Measured against the agent's own stopping distance: at 1.5 m, an enemy nearer than 1.6 m is
  // attacked.
  const bool attacking = engine::distance(here, targetPosition) < stopping + kReachSlack;
  // Damage to units is counted per second: with damage 10, a frame of 0.02 s takes 0.2 health.
  if (attacking) {
    // Health is the master client's to change; a client copy steering itself only looks the part.
    if (master)
      if (Unit* enemy = target->get<Unit>()) enemy->health -= engine::Time::deltaTime() * damage;
    LookAt(*target);
  }
  if (animatorAttacking() != attacking) SetAnim(attacking);
  if (archer) UpdateArrowForce(targetPosition);
}

void Unit::AttackCastle() {
  engine::Object* part = enemyCastle.get();
  // The chosen castle part is kept from frame to frame. Once the reference is empty, this pass
  // only picks the nearest part, and walking or attacking begins with the next one.
  if (!part) {
    enemyCastle = GetTarget(castleAttackTag);
    return;
  }
  const Vec3 partPosition = part->position();
  if (archer) UpdateArrowForce(partPosition);
  if (engine::distance(object().position(), partPosition) < castleStoppingDistance) {
    // Castle parts are the master client's too: a client copy must not wear them down or report
    // them destroyed.
    if (master)
      if (engine::Object* owner = part->parent())
        if (auto* castle = owner->get<CastleMultiplayer>()) castle->AttackCastle(part, damage);
    LookAt(*part);
    // Stops the agent along with starting the animation; the other branch lets it walk again.
    CheckState(true);
  } else {
    if (agent) agent->setDestination(partPosition);
    CheckState(false);
  }
}

// The first of equally near ones, as the world lists them.
engine::Object* Unit::GetTarget(const std::string& tag) const {
  // Without a tag there is no side to search for, and callers take null as no target.
  if (tag.empty()) return nullptr;
  return object().world().findNearestWithTag(tag, object().position());
}

void Unit::LookAt(const engine::Object& target) {
  const Vec3 here = object().position();
  const Vec3 t = target.position();
  // The target's height is replaced by the unit's own, so the unit turns sideways but does not
  // tilt up or down.
  object().lookAt(Vec3(t.x, here.y, t.z));
}

void Unit::CheckState(bool attack) {
  // Both values are written only when they differ, so calling this every frame does not set them
  // again.
  if (animatorAttacking() != attack) SetAnim(attack);
  if (agent && agent->isStopped != attack) agent->isStopped = attack;
}

void Unit::SetAnim(bool attacking) {
  for (const auto& a : anims)
    if (a) a->setBool("Attacking", attacking);
}

void Unit::UpdateArrowForce(Vec3 targetPosition) { arrowForce = bow::launchForce(object().position(), targetPosition); }

// Only stores the point; UnitUpdate acts on it in its next pass, and a newer point replaces an
// unfinished order.
void Unit::MoveToClick(Vec3 point) { clickedPosition = point; }

void Unit::Die() {
  if (object().isRemoved()) return;  // a later health test of the same frame
  const std::string& castleTag = local ? masterClientCastle : clientCastle;
  if (castleTag.empty()) return;
  // The unit does not remove itself but asks the castle component on the tagged part's parent to
  // do so. If the tag, the part, its parent or the component is missing, nothing happens, and the
  // health tests call again in the next pass.
  engine::Object* part = object().world().findWithTag(castleTag);
  engine::Object* owner = part ? part->parent() : nullptr;
  if (auto* castle = owner ? owner->get<CastleMultiplayer>() : nullptr)
    castle->DestroyUnit(&object(), unitType, dieEffect.get());
}

void Unit::followStream() {
  engine::Object& self = object();
  const float dt = engine::Time::deltaTime();
  // Moves at the estimated speed and stops at the streamed position without overshooting it.
  self.setPosition(engine::moveTowards(self.position(), position, clientSpeed * dt));
  // The blend weight grows with the frame time: a frame of 0.02 s covers 0.02 * 4 = 0.08 of the
  // remaining turn.
  self.setRotation(engine::blendRotations(self.rotation(), rotation, dt * kTurnPerSecond));
}

void Unit::showHealth() {
  engine::ui::Image* bar = healthBar.get();
  if (!bar) return;
  // The health at start counts as a full bar, so 75 left of 100 fills 0.75 of it.
  bar->setFillAmount(health / startHealth);
  // The bar's canvas sits three levels above the bar image.
  engine::Object* canvas = bar->object().parent();
  // The parent above is level 1, and the loop runs for levels 1 and 2, which makes three steps up
  // in all. A shorter chain ends in null and leaves the bar unturned.
  for (int level = 1; canvas && level < 3; ++level) canvas = canvas->parent();
  if (!canvas) return;
  // Twice the unit's position minus the camera's is the camera mirrored through the unit, so the
  // canvas looks away from the camera. With the unit at x = 0 and the camera at x = -10, it looks
  // toward x = 10.
  if (engine::Camera* cam = engine::Camera::main())
    canvas->lookAt(2.0f * object().position() - cam->object().position());
}

bool Unit::animatorAttacking() const { return !anims.empty() && anims.front() && anims.front()->getBool("Attacking"); }

// ---- the stream

void Unit::writeStream(engine::net::StreamWriter& out) {
  engine::Object& self = object();
  // readStream takes the values in exactly this order and with these types, so any change must be
  // made in both methods.
  out.write(health);
  out.write(engine::net::toNet(self.position()));
  out.write(engine::net::toNet(self.rotation()));
  out.write(animatorAttacking());
  if (self.get<Archer>()) out.write(engine::net::toNet(arrowForce));
}

void Unit::readStream(engine::net::StreamReader& in) {
  // A value that is not a finite number ends the message like one of the wrong type.
  float h = 0;
  // Values are applied one by one, so a message that ends early keeps what came before. After a
  // bad rotation, health and position are already new, while the time and lastPosition stay old
  // together, and the next speed estimate spans both messages.
  if (!in.read(h) || !std::isfinite(h)) return;
  health = h;
  engine::net::NetVec3 p;
  if (!in.read(p) || !finite(engine::net::fromNet(p))) return;
  position = engine::net::fromNet(p);
  engine::net::NetQuat q;
  if (!in.read(q) || !usableRotation(engine::net::fromNet(q))) return;
  rotation = glm::normalize(engine::net::fromNet(q));
  bool attacking = false;
  if (!in.read(attacking)) return;
  if (!anims.empty()) SetAnim(attacking);
  // Asks for the component itself, because the archer field is set in start and a message can be
  // read before that.
  if (object().get<Archer>()) {
    engine::net::NetVec3 force;
    if (!in.read(force) || !finite(engine::net::fromNet(force))) return;
    arrowForce = engine::net::fromNet(force);
  }
  // Must run before the two lines below, since it compares the new position and time with those of
  // the previous message.
  EstimateSpeed();
  lastSerializeTime = static_cast<float>(engine::Time::time());
  lastPosition = position;
}

void Unit::EstimateSpeed() {
  // The first message has nothing to compare with, so clientSpeed keeps its present value.
  if (lastSerializeTime == 0) return;
  // Two messages read in one frame give no time between them: keep the last estimate.
  const float elapsed = static_cast<float>(engine::Time::time()) - lastSerializeTime;
  if (elapsed <= 0) return;
  // A move of 0.5 m over 0.1 s gives 5 m/s, so the copy covers the last step in about the time the
  // unit took for it.
  clientSpeed = engine::distance(position, lastPosition) / elapsed;
}

// ---- wizards

engine::Routine Unit::SpawnSkeletons() {
  for (;;) {
    // A fighting wizard skips this round and is asked again after skeletonDelay. The call goes to
    // all clients, the master included, so each one plays the summoning.
    if (!animatorAttacking())
      if (auto* identity = object().get<engine::net::NetworkIdentity>())
        identity->rpc("StartSkeletonSpawner", engine::net::RpcTarget::All);
    co_await engine::WaitSeconds{skeletonDelay};
  }
}

void Unit::StartSkeletonSpawner() {
  if (!sentByMasterClient(object(), "StartSkeletonSpawner")) return;
  startRoutine(SpawnSkeletonsLocal());
}

engine::Routine Unit::SpawnSkeletonsLocal() {
  constexpr double kWindUp = 0.5;
  constexpr double kSummonSeconds = 2;  // the skeletons of one summoning come over this time
  WizardSpawnState(true);
  co_await engine::WaitSeconds{kWindUp};
  if (spawnEffect) spawnEffect->play();
  // Only the master creates units; the other clients show the animation and the effect.
  if (master) {
    for (int i = 0; i < skeletonCount; ++i) {
      SpawnSkeleton();
      // Spreads the group over the two seconds: 4 skeletons come 0.5 s apart. A count of zero
      // never enters the loop, so there is no division by zero.
      co_await engine::WaitSeconds{kSummonSeconds / skeletonCount};
    }
  }
  if (spawnEffect) spawnEffect->stop();
  co_await engine::WaitSeconds{kWindUp};
  WizardSpawnState(false);
}

void Unit::WizardSpawnState(bool state) {
  wizardSpawns = state;
  // On a client that follows the stream the agent has been disabled by StartClient, and it is then
  // left untouched.
  if (agent && agent->enabled()) agent->isStopped = state;
  if (!anims.empty() && anims.front()) anims.front()->setBool("Spawning", state);
}

void Unit::SpawnSkeleton() {
  engine::Object& self = object();
  // The skeleton appears 1 to 2 m in front of the wizard and up to 0.5 m to either side, relative
  // to where the wizard faces.
  const float ahead = engine::Random::range(1.0f, 2.0f);
  const float aside = engine::Random::range(-0.5f, 0.5f);
  const Vec3 point = self.position() + self.forward() * ahead + self.right() * aside;
  engine::Object* castleObject = CastleMultiplayer::LocalCastle.get();
  // The local castle does the spawning, and passing on local gives the skeleton the same side as
  // its wizard. Without a castle nothing is spawned.
  if (auto* castle = castleObject ? castleObject->get<CastleMultiplayer>() : nullptr)
    castle->SpawnUnit(point, local, -1);
}

}  // namespace game
