/*
 * Simulates particle effects and keeps the list of systems that are stepped and drawn. A system
 * enters that list when created and leaves it when removed. Each step first carries local
 * particles along with their object, then ages and moves the living, then emits, so a newborn
 * particle is first aged in the next step. Positions and velocities are held in world space in
 * both modes.
 */
#include "engine/fx/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/class_wide.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kTau = 6.28318530717958647692f;

// Per game: each engine steps its own particle systems.
ClassWide<std::vector<ParticleSystem*>> gLive{std::vector<ParticleSystem*>{}};
std::vector<ParticleSystem*>& liveList() { return gLive.value(); }

// t runs from 0 (all a) to 1 (all b) and is not clamped; age keeps it below 1 by erasing expired
// particles first.
Color blend(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void ParticleBurst::describe(Fields<ParticleBurst>& f) {
  f.field("time", &ParticleBurst::time).field("count", &ParticleBurst::count);
}

void ParticleSystem::describe(Fields<ParticleSystem>& f) {
  f.field("duration", &ParticleSystem::duration)
      .field("loop", &ParticleSystem::loop)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("emissionRate", &ParticleSystem::emissionRate)
      .field("bursts", &ParticleSystem::bursts)
      .field("startLifetime", &ParticleSystem::startLifetime)
      .field("startSpeed", &ParticleSystem::startSpeed)
      .field("startSize", &ParticleSystem::startSize)
      .field("endSizeScale", &ParticleSystem::endSizeScale)
      .field("startColor", &ParticleSystem::startColor)
      .field("endColor", &ParticleSystem::endColor)
      .field("gravityModifier", &ParticleSystem::gravityModifier)
      .field("shape", &ParticleSystem::shape)
      .field("radius", &ParticleSystem::radius)
      .field("angle", &ParticleSystem::angle)
      .field("boxSize", &ParticleSystem::boxSize)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .field("worldSpace", &ParticleSystem::worldSpace)
      .field("seed", &ParticleSystem::seed);
  f.op("play", &ParticleSystem::play).op("stop", &ParticleSystem::stop).op("clear", &ParticleSystem::clear);
}

void registerFxComponents() { registry().add<ParticleSystem>("ParticleSystem"); }

const std::vector<ParticleSystem*>& ParticleSystem::live() { return liveList(); }

void ParticleSystem::created() {
  liveList().push_back(this);
  if (playOnAwake) play();
}

void ParticleSystem::removed() { std::erase(liveList(), this); }

// Restarts the cycle and forgets any fractional particle owed, but leaves the living particles
// alone; clear removes those.
void ParticleSystem::play() {
  if (emitting_) return;
  emitting_ = true;
  cycleTime_ = 0;
  emitCredit_ = 0;
}

void ParticleSystem::stop() { emitting_ = false; }

void ParticleSystem::prepare() {
  prepared_ = true;
  random_.reseed(seed ? seed : object().serial());
  const std::string owner = "ParticleSystem on '" + object().name() + "': ";
  if (shape == "cone")
    shapeKind_ = Shape::Cone;
  else if (shape == "sphere")
    shapeKind_ = Shape::Sphere;
  else if (shape == "box")
    shapeKind_ = Shape::Box;
  else
    log::error(owner + "unknown shape '" + shape + "' (cone, sphere or box); using a cone");
  // Written as !(x > 0) so that NaN is reported too. The setting itself stays unchanged; emit puts
  // in the 1 s wherever it needs a cycle length.
  if (!(duration > 0)) log::error(owner + "duration must be above 0, not " + formatPlain(duration) + "; using 1 s");
  if (!(startLifetime.min > 0)) log::error(owner + "startLifetime must be above 0; such particles die at birth");
  if (maxParticles < 0) log::error(owner + "maxParticles is negative; nothing is emitted");
}

void ParticleSystem::simulate(float seconds) {
  if (!prepared_) prepare();
  followObject();
  age(seconds);
  if (emitting_) emit(seconds);
}

void ParticleSystem::followObject() {
  // World-space particles stay where they were born: only systems whose particles ride along read
  // the object's placement, which spares a matrix chain per idle unit effect.
  if (worldSpace) {
    // Forgets the placement, so that movement made while in world space is not applied to the
    // particles after a switch to local space.
    followed_ = false;
    return;
  }
  const Mat4 toWorld = object().localToWorld();
  // The first step in local space has no earlier placement to compare with and only records one.
  if (followed_ && toWorld != lastToWorld_) {
    // Particles simulated in the object's space ride along with its movement since the last step.
    const Mat4 moved = toWorld * glm::inverse(lastToWorld_);
    // moved undoes the old placement and applies the new: if the object went from x = 2 to x = 5,
    // a particle at x = 4 lands at 7. Velocities take only the 3x3 part, since a shift must not
    // change them.
    const glm::mat3 turn(moved);
    for (Particle& p : particles_) {
      p.position = Vec3(moved * Vec4(p.position, 1));
      p.velocity = turn * p.velocity;
    }
  }
  lastToWorld_ = toWorld;
  followed_ = true;
}

void ParticleSystem::age(float seconds) {
  // Expired particles go first, so that age / lifetime stays below 1 in the loop that follows.
  std::erase_if(particles_, [seconds](Particle& p) {
    p.age += seconds;
    return p.age >= p.lifetime;
  });
  const Vec3 fall(0, -kGravity * gravityModifier * seconds, 0);
  for (Particle& p : particles_) {
    // Velocity changes before position, so gravity already counts in this step: with a modifier of
    // 1 and 0.1 s, a particle at rest gains 0.981 downwards and falls 0.0981.
    p.velocity += fall;
    p.position += p.velocity * seconds;
    const float t = p.age / p.lifetime;
    // With endSizeScale 0, a particle halfway through its life has 1 + (0 - 1) * 0.5 = 0.5 of its
    // start size.
    p.size = p.startSize * (1 + (endSizeScale - 1) * t);
    p.color = blend(startColor, endColor, t);
  }
}

void ParticleSystem::emit(double seconds) {
  // Cycle by cycle, so that a long step neither skips a loop's bursts nor runs past the end of a
  // system that does not loop.
  while (emitting_ && seconds > 0) {
    const double from = cycleTime_;
    const double cycle = duration > 0 ? duration : 1.0;  // a bad duration was reported at the first step
    // Cuts the step at the end of the cycle: with a 1 s cycle at 0.75, a step of 0.5 becomes 0.25
    // to finish this cycle and 0.25 in the next.
    const double span = std::min(seconds, cycle - from);
    // The start of the span counts and its end does not, so a burst on the border between two
    // steps fires once.
    for (const ParticleBurst& b : bursts)
      if (b.time >= from && b.time < from + span) spawn(b.count);
    // Keeps the fraction for later: at 10 per second, a step of 0.25 s owes 2.5, emits 2 and
    // carries 0.5, so the next such step emits 3.
    emitCredit_ += std::max(0.0f, emissionRate) * span;
    const double whole = std::floor(emitCredit_);
    emitCredit_ -= whole;
    spawn(static_cast<int>(whole));
    cycleTime_ += span;
    seconds -= span;
    if (cycleTime_ >= cycle) {
      cycleTime_ = 0;
      if (!loop) emitting_ = false;
    }
  }
}

void ParticleSystem::bornAt(Vec3& position, Vec3& direction) {
  switch (shapeKind_) {
    case Shape::Cone: {
      // Born on the base disc, leaning out by up to `angle` in proportion to the distance from
      // its centre, so that the spray widens like a cone.
      const float out = std::sqrt(random_.value());
      const float around = random_.range(0.0f, kTau);
      const Vec3 radial(std::cos(around), 0, std::sin(around));
      // Without a disc there is no distance from the centre to follow, so the lean gets a draw of
      // its own.
      const float lean = angle * kDegToRad * (radius > 0 ? out : random_.value());
      // The square root in out spreads births evenly over the disc's area: a draw of 0.25 lands at
      // half the radius, within which a quarter of the area lies.
      position = radial * (radius * out);
      direction = Vec3(0, std::cos(lean), 0) + radial * std::sin(lean);
      break;
    }
    case Shape::Sphere: {
      // Draws points in a cube until one falls inside the unit ball, which favours no direction as
      // the cube's corners would. Points almost at the centre are drawn again because they cannot
      // be normalised reliably.
      Vec3 d;
      do d = Vec3(random_.range(-1.0f, 1.0f), random_.range(-1.0f, 1.0f), random_.range(-1.0f, 1.0f));
      while (glm::dot(d, d) > 1 || glm::dot(d, d) < 1e-6f);
      direction = glm::normalize(d);
      // The cube root fills the ball evenly by volume: a draw of 0.125 gives half the radius.
      position = direction * (radius * std::cbrt(random_.value()));
      break;
    }
    case Shape::Box:
      position = Vec3(random_.range(-0.5f, 0.5f), random_.range(-0.5f, 0.5f), random_.range(-0.5f, 0.5f)) * boxSize;
      direction = kWorldUp;
      break;
  }
}

void ParticleSystem::spawn(int count) {
  const Object& o = object();
  // A burst grows the list once, not once per doubling.
  const size_t wanted = std::min(particles_.size() + static_cast<size_t>(std::max(count, 0)),
                                 static_cast<size_t>(std::max(maxParticles, 0)));
  // Grows to at least double, so that a steady trickle of small spawns does not reallocate on
  // every call.
  if (wanted > particles_.capacity()) particles_.reserve(std::max(wanted, 2 * particles_.capacity()));
  // Particles beyond maxParticles are dropped, not owed to a later step; a count of zero or less
  // spawns nothing.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Vec3 local, direction;
    bornAt(local, direction);
    Particle p;
    p.position = o.transformPoint(local);
    p.velocity = o.transformDirection(direction) * random_.range(startSpeed.min, startSpeed.max);
    p.startSize = p.size = random_.range(startSize.min, startSize.max);
    p.color = startColor;
    p.age = 0;
    p.lifetime = random_.range(startLifetime.min, startLifetime.max);
    particles_.push_back(p);
  }
}

}  // namespace engine
