// Particle systems: emission by rate and bursts, lives, stopping, time scale 0, shapes, local
// space, determinism and bad settings.
#include "engine/fx/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/fx/effects_system.h"

namespace {

using engine::ParticleSystem;
using engine::Vec3;

// Frame counts in these tests turn into seconds by dividing by 60: steps(30) is half a second.
constexpr double kFrame = 1.0 / 60;

class ParticleSystemTest : public ::testing::Test {
 protected:
  ParticleSystemTest() {
    // Registration comes before any test adds a component; SettingsWrittenInDataApply later looks
    // fields up by name through it.
    engine::registerFxComponents();
    // The engine is given an address, so effects_ has to be a member that lasts through every step
    // of a test.
    engine_.addSystem(&effects_);
  }

  void steps(int frames) {
    for (int i = 0; i < frames; ++i) engine_.step(kFrame);
  }

  // Created playing (playOnAwake) with 60 particles a second living 0.5 s, before its first step.
  ParticleSystem* makeSystem(const std::string& name = "Effect") {
    ParticleSystem* p = engine_.world().create(name)->add<ParticleSystem>();
    // Rate times life gives the settled count: 60 a second living 0.5 s is 30 alive. Tests change
    // these fields before the first step, so the first births already use the new values.
    p->emissionRate = 60;
    p->startLifetime = {0.5f, 0.5f};
    p->startSpeed = {2, 2};
    p->duration = 1;
    return p;
  }

  engine::Engine engine_;
  engine::EffectsSystem effects_;
};

TEST_F(ParticleSystemTest, EmitsAtItsRateAndParticlesDieAtTheEndOfTheirLives) {
  ParticleSystem* p = makeSystem();
  EXPECT_TRUE(p->isPlaying());  // playOnAwake
  steps(15);                    // 0.25 s at 60 a second
  // One particle either way is allowed: 1/60 has no exact binary form, so a birth due right at a
  // step's edge may fall on either side of it.
  EXPECT_NEAR(static_cast<double>(p->particles().size()), 15, 1);
  steps(45);  // lives of 0.5 s: the count settles at 30
  EXPECT_NEAR(static_cast<double>(p->particles().size()), 30, 1);
  for (const auto& particle : p->particles()) EXPECT_LT(particle.age, particle.lifetime);
}

TEST_F(ParticleSystemTest, StoppingEndsEmissionAndTheLivingLiveOut) {
  ParticleSystem* p = makeSystem();
  steps(30);
  p->stop();
  // Counted after stop, when nothing more is born, so from here the number can only fall.
  const size_t alive = p->particles().size();
  ASSERT_GT(alive, 0u);
  EXPECT_TRUE(p->isPlaying());  // still particles alive
  EXPECT_FALSE(p->isEmitting());
  steps(1);
  EXPECT_LE(p->particles().size(), alive);
  // With the step above this makes 32 steps, or 0.533 s, longer than the 0.5 s life of a particle
  // born just before the stop.
  steps(31);
  EXPECT_TRUE(p->particles().empty());
  EXPECT_FALSE(p->isPlaying());

  p->play();
  steps(10);
  EXPECT_FALSE(p->particles().empty());
}

TEST_F(ParticleSystemTest, ClearRemovesEveryParticleAtOnce) {
  ParticleSystem* p = makeSystem();
  steps(20);
  // The stop is needed as well as the clear: a system counts as playing while it emits, even with
  // no particles alive, as it does before its first step.
  p->stop();
  p->clear();
  EXPECT_TRUE(p->particles().empty());
  EXPECT_FALSE(p->isPlaying());
}

TEST_F(ParticleSystemTest, EverythingStandsStillAtTimeScaleZero) {
  ParticleSystem* p = makeSystem();
  // With gravity on, velocity would change too if any simulated time leaked through, and positions
  // would drift further.
  p->gravityModifier = 1;
  steps(20);
  // A copy, because particles() is the system's current list and would otherwise be compared with
  // itself.
  const std::vector<engine::Particle> before = p->particles();
  engine::Time::setTimeScale(0);
  steps(60);
  // The time scale is static and outlives this test's engine. It goes back to 1 before the
  // assertions, since a failing ASSERT returns at once and would leave later tests frozen.
  engine::Time::setTimeScale(1);
  ASSERT_EQ(p->particles().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(p->particles()[i].position, before[i].position);
    EXPECT_EQ(p->particles()[i].age, before[i].age);
  }
}

TEST_F(ParticleSystemTest, ANonLoopingSystemEmitsForItsDurationThenStops) {
  ParticleSystem* p = makeSystem();
  p->loop = false;
  p->duration = 0.5f;
  // Lives of 5 s outlast the 1 s run, so nothing dies and the count equals everything emitted: 60
  // a second for 0.5 s is 30.
  p->startLifetime = {5, 5};
  steps(60);
  EXPECT_FALSE(p->isEmitting());
  EXPECT_NEAR(static_cast<double>(p->particles().size()), 30, 1);
}

TEST_F(ParticleSystemTest, BurstsFireOncePerCycle) {
  ParticleSystem* p = makeSystem();
  p->emissionRate = 0;
  // Each entry is a time within the cycle and a count. The cycle lasts 1 s from makeSystem, so the
  // running total goes 20, then 25, then 45 when the first burst comes round again.
  p->bursts = {{0, 20}, {0.5f, 5}};
  p->startLifetime = {10, 10};
  steps(1);
  EXPECT_EQ(p->particles().size(), 20u);
  // 31 steps in all reach 0.517 s, just past the second burst; the 30 after them reach 1.017 s,
  // just past the start of the next cycle.
  steps(30);
  EXPECT_EQ(p->particles().size(), 25u);
  steps(30);  // the second cycle began at 1 s
  EXPECT_EQ(p->particles().size(), 45u);
}

TEST_F(ParticleSystemTest, ALongStepKeepsEveryCycleOfALoop) {
  ParticleSystem* p = makeSystem();
  p->emissionRate = 0;
  // The one step below spans five and a half cycles. Wrapping the clock without replaying each
  // cycle's start would lose bursts and give fewer than 6 particles.
  p->duration = 0.1f;
  p->bursts = {{0, 1}};
  p->startLifetime = {10, 10};
  engine_.step(0.55);  // cycles at 0, 0.1, 0.2, 0.3, 0.4 and 0.5
  EXPECT_EQ(p->particles().size(), 6u);
}

TEST_F(ParticleSystemTest, MaxParticlesCapsTheCount) {
  ParticleSystem* p = makeSystem();
  p->maxParticles = 7;
  // The burst alone asks for 100 and the rate keeps asking after it; both have to respect the cap.
  // Ten steps are shorter than a life, so no death hides an excess.
  p->bursts = {{0, 100}};
  steps(10);
  EXPECT_EQ(p->particles().size(), 7u);
}

TEST_F(ParticleSystemTest, ParticlesFlyFallAndChangeOverTheirLives) {
  ParticleSystem* p = makeSystem();
  p->emissionRate = 0;
  p->bursts = {{0, 1}};
  p->shape = "box";
  // A box of no size leaves one birth point, the object's position, and a box fires straight along
  // the object's up, so the motion is purely vertical.
  p->boxSize = {0, 0, 0};
  p->startSpeed = {3, 3};
  p->startSize = {1, 1};
  p->endSizeScale = 3;
  p->startColor = {1, 0, 0, 1};
  p->endColor = {0, 0, 1, 0};
  p->startLifetime = {1, 1};
  p->gravityModifier = 1;
  p->object().setPosition({5, 1, 0});
  steps(31);  // born at the first step, then 30 steps: half its life
  ASSERT_EQ(p->particles().size(), 1u);
  const engine::Particle& q = p->particles().front();
  EXPECT_NEAR(q.age, 0.5f, 1e-4f);
  EXPECT_NEAR(q.position.x, 5, 1e-4f);
  // Roughly 1 + 3 * 0.5 - 0.5 * 9.81 * 0.25 = 1.27: still above its start, although the velocity
  // has already turned downward to about -1.9.
  EXPECT_GT(q.position.y, 1.0f);                       // thrown up at 3 m/s...
  EXPECT_NEAR(q.velocity.y, 3 - 9.81f * 0.5f, 1e-3f);  // ...slowed by gravity
  // Size runs linearly from startSize to startSize * endSizeScale: halfway from 1 to 3 is 2.
  // Colour blends the same way, so red and alpha, both going from 1 to 0, stand at 0.5.
  EXPECT_NEAR(q.size, 2, 1e-3f);
  EXPECT_NEAR(q.color.r, 0.5f, 1e-3f);
  EXPECT_NEAR(q.color.a, 0.5f, 1e-3f);
}

// One emitter geometry, with the angle in degrees. A cone uses radius and angle, a sphere only the
// radius and a box only the box; the table leaves the others at zero.
struct ShapeCase {
  const char* shape;
  float radius, angle;
  Vec3 box;
};

class ParticleShapeTest : public ParticleSystemTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ParticleShapeTest, ParticlesAreBornInsideTheShapeAndFlyAsItSays) {
  const ShapeCase& c = GetParam();
  ParticleSystem* p = makeSystem();
  p->emissionRate = 0;
  p->bursts = {{0, 300}};
  // Matches the burst, since a lower cap would cut the 300 expected births short.
  p->maxParticles = 300;
  p->shape = c.shape;
  p->radius = c.radius;
  p->angle = c.angle;
  p->boxSize = c.box;
  p->startSpeed = {0, 0};  // they stay where they were born
  p->object().setPosition({10, 0, 0});
  p->object().setRotation(engine::fromEuler({90, 0, 0}));  // the shape's up now points along +z
  steps(1);
  ASSERT_EQ(p->particles().size(), 300u);
  const engine::Object& o = p->object();
  const std::string shape = c.shape;
  for (const auto& q : p->particles()) {
    // Taken back into the object's space, where the shape is centred on zero and upright whatever
    // position and rotation were set above.
    const Vec3 local = o.inverseTransformPoint(q.position);
    if (shape == "sphere") {
      EXPECT_LE(glm::length(local), c.radius + 1e-4f);
    } else if (shape == "cone") {
      // A cone's births lie on a flat disc across its base, so height is zero; with radius 0 the
      // disc shrinks to a point.
      EXPECT_NEAR(local.y, 0, 1e-4f);
      EXPECT_LE(std::hypot(local.x, local.z), c.radius + 1e-4f);
    } else {
      EXPECT_LE(std::fabs(local.x), c.box.x / 2 + 1e-4f);
      EXPECT_LE(std::fabs(local.y), c.box.y / 2 + 1e-4f);
      EXPECT_LE(std::fabs(local.z), c.box.z / 2 + 1e-4f);
    }
  }
  // Directions, read from a burst that moves: a cone sprays within its angle of the object's up,
  // a box flies straight up, a sphere outwards from its centre.
  p->clear();
  // The first half's zero velocities have no direction, and normalizing them would give NaN, so
  // this half needs a speed.
  p->startSpeed = {1, 1};
  // The burst sits at time 0 of a cycle, so the system is stopped and played to begin anew instead
  // of waiting for the cycle at 1 s.
  p->stop();
  p->play();
  steps(1);
  const Vec3 axis = o.up();
  for (const auto& q : p->particles()) {
    const Vec3 d = glm::normalize(q.velocity);
    if (shape == "cone") {
      // Rounding can lift the dot product of two unit vectors slightly above 1, where acos returns
      // NaN, hence the min. The angle is measured from the axis to the cone's side, not across the
      // whole opening.
      EXPECT_LE(glm::degrees(std::acos(std::min(1.0f, glm::dot(d, axis)))), c.angle + 0.01f);
    } else if (shape == "box") {
      EXPECT_NEAR(glm::dot(d, axis), 1, 1e-4f);
    } else {
      const Vec3 out = q.position - o.position();  // born this step: not moved yet
      // A particle born almost at the centre has no dependable outward direction, so it is passed
      // over.
      if (glm::length(out) > 1e-3f) {
        EXPECT_GT(glm::dot(d, glm::normalize(out)), 0.999f);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ParticleShapeTest,
                         ::testing::Values(ShapeCase{"cone", 0.5f, 30, {}}, ShapeCase{"cone", 0, 15, {}},
                                           ShapeCase{"sphere", 2, 0, {}}, ShapeCase{"box", 0, 0, {2, 0.5f, 4}}),
                         [](const auto& param) {
                           // Test names within a suite must be unique, and the suffix tells the
                           // two cones apart: cone and conePoint. The box also has radius 0 and so
                           // becomes boxPoint.
                           return std::string(param.param.shape) + (param.param.radius == 0 ? "Point" : "");
                         });

TEST_F(ParticleSystemTest, LocalSpaceParticlesMoveWithTheObjectAndWorldSpaceOnesDoNot) {
  ParticleSystem* world = makeSystem("World");
  ParticleSystem* local = makeSystem("Local");
  // Both systems get a motionless burst from a single point, so any change in position can come
  // only from moving the object.
  for (ParticleSystem* p : {world, local}) {
    p->emissionRate = 0;
    p->bursts = {{0, 5}};
    p->startSpeed = {0, 0};
    p->startLifetime = {10, 10};
    p->radius = 0;
  }
  local->worldSpace = false;
  // The births happen here, with both objects still at the origin; the moves follow afterwards.
  steps(1);
  world->object().setPosition({3, 0, 0});
  local->object().setPosition({3, 0, 0});
  steps(1);
  for (const auto& q : world->particles()) EXPECT_NEAR(q.position.x, 0, 1e-4f);
  for (const auto& q : local->particles()) EXPECT_NEAR(q.position.x, 3, 1e-4f);
}

TEST_F(ParticleSystemTest, ASystemTurnedToLocalSpaceCarriesItsParticlesOnlyFromThen) {
  ParticleSystem* p = makeSystem("Turned");
  p->emissionRate = 0;
  p->bursts = {{0, 5}};
  p->startSpeed = {0, 0};
  p->startLifetime = {10, 10};
  p->radius = 0;
  steps(1);
  p->object().setPosition({3, 0, 0});
  steps(1);  // still in world space: the move leaves them behind
  p->worldSpace = false;
  steps(1);  // the move before the switch is not carried over
  for (const auto& q : p->particles()) EXPECT_NEAR(q.position.x, 0, 1e-4f);
  p->object().setPosition({5, 0, 0});
  steps(1);
  // The object went from 3 to 5 after the switch, so the particles move by that difference, from 0
  // to 2, and not to the object's own position.
  for (const auto& q : p->particles()) EXPECT_NEAR(q.position.x, 2, 1e-4f);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
  // Each run builds its own engine and effects system, so nothing carries over from the fixture or
  // an earlier run and the seed is the only difference.
  auto run = [](uint32_t seed) {
    engine::Engine e;
    engine::EffectsSystem fx;
    e.addSystem(&fx);
    ParticleSystem* p = e.world().create("Effect")->add<ParticleSystem>();
    p->seed = seed;
    // A range of speeds and births throughout a sphere give the random numbers something to
    // decide; with fixed values two seeds could look alike.
    p->startSpeed = {1, 4};
    p->shape = "sphere";
    for (int i = 0; i < 30; ++i) e.step(kFrame);
    std::vector<Vec3> out;
    for (const auto& q : p->particles()) out.push_back(q.position);
    return out;
  };
  EXPECT_EQ(run(42), run(42));
  EXPECT_NE(run(42), run(43));
}

TEST_F(ParticleSystemTest, AnEffectTemplatePlaysWhenCopiedAndNotBefore) {
  engine::World& w = engine_.world();
  engine::Object* tmpl = w.makeTemplateRoot("dust");
  ParticleSystem* original = tmpl->add<ParticleSystem>();
  original->bursts = {{0, 10}};
  // The copy has its own particle list. The steps below must fill that one and leave the
  // template's empty.
  engine::Object* copy = w.instantiate(*tmpl, {0, 0, 0}, engine::identityRotation());
  ParticleSystem* p = copy->get<ParticleSystem>();
  EXPECT_TRUE(p->isPlaying());
  steps(1);
  // At least 10, not exactly: the default emission rate is left in place and may add to the burst.
  EXPECT_GE(p->particles().size(), 10u);
  EXPECT_TRUE(original->particles().empty());
}

TEST_F(ParticleSystemTest, SwitchedOffOrHiddenSystemsStandStill) {
  ParticleSystem* off = makeSystem("Off");
  ParticleSystem* hidden = makeSystem("Hidden");
  // Both are switched before the first step, so not even one birth is expected; otherwise ten
  // steps at 60 a second would give about ten.
  off->setEnabled(false);
  hidden->object().setShown(false);
  steps(10);
  EXPECT_TRUE(off->particles().empty());
  EXPECT_TRUE(hidden->particles().empty());
}

// Scene files reach the settings through the registered fields.
TEST_F(ParticleSystemTest, SettingsWrittenInDataApply) {
  using engine::Value;
  ParticleSystem* p = makeSystem();
  const engine::ComponentType* type = p->type();
  ASSERT_NE(type, nullptr);
  Value burst = Value::object();
  burst.set("time", 0);
  burst.set("count", 12);
  // One value for each form data can take: a plain number, a list of objects, a [min, max] pair, a
  // hex colour and a name.
  const std::pair<const char*, Value> fields[] = {{"emissionRate", 0},
                                                  {"bursts", Value::array({burst})},
                                                  {"startLifetime", Value::array({2, 3})},
                                                  {"startColor", "#ff8000"},
                                                  {"shape", "sphere"}};
  for (const auto& [name, value] : fields) {
    // A fresh context per field keeps an error message from an earlier field out of this one's
    // failure text.
    engine::DecodeContext ctx;
    ASSERT_NE(type->field(name), nullptr) << name;
    ASSERT_TRUE(type->field(name)->decode(type->self(p), value, ctx)) << name << ": " << ctx.error;
  }
  steps(1);
  // The rate was decoded as 0, so all 12 come from the decoded burst.
  ASSERT_EQ(p->particles().size(), 12u);
  for (const auto& q : p->particles()) {
    EXPECT_GE(q.lifetime, 2.0f);
    EXPECT_LE(q.lifetime, 3.0f);
    // The green byte of #ff8000 is 0x80, which is 128 of 255, about 0.502.
    EXPECT_NEAR(q.color.g, 128 / 255.0f, 1e-6f);
  }
}

TEST_F(ParticleSystemTest, BadSettingsLogClearErrorsAndStillRun) {
  std::vector<std::string> errors;
  auto previous = engine::log::setSink([&](engine::LogLevel level, std::string_view m) {
    if (level == engine::LogLevel::Error) errors.emplace_back(m);
  });
  ParticleSystem* p = makeSystem("Sparks");
  p->shape = "torus";
  p->duration = 0;
  steps(30);
  // Restored before the assertions: the sink refers to the local errors vector, and a failing
  // ASSERT would otherwise return with that sink still installed.
  engine::log::setSink(previous);
  // Two messages over 30 steps means each bad setting is reported once and not every frame, the
  // shape before the duration.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("'Sparks'"), std::string::npos);
  EXPECT_NE(errors[0].find("unknown shape 'torus'"), std::string::npos);
  EXPECT_NE(errors[1].find("duration"), std::string::npos);
  EXPECT_FALSE(p->particles().empty());
}

}  // namespace
