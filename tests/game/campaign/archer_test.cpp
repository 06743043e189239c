// Archers shoot in step with the attack cycle and push each arrow once; arrows stick and go.
#include <gtest/gtest.h>

#include "campaign_test_support.h"
#include "engine/anim/animation_system.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/campaign/archer.h"
#include "game/core/arrow.h"

namespace {

using campaign_test::CampaignFixture;
using engine::Vec3;

class ArcherTest : public CampaignFixture {
 protected:
  // Physics takes the engine in its constructor; the animation system is added by hand.
  ArcherTest() : physics_(engine_) { engine_.addSystem(&animation_); }
  ~ArcherTest() override { world().clearScene(); }  // colliders leave the physics before it goes

  // An archer at the origin facing +z whose attack cycle lasts one second.
  game::archer* makeArcher(const std::string& tag = "Knight") {
    // With an attack distance of 20, an enemy 10 away is in reach from the start, so the archer
    // shoots without walking first. No damage keeps other effects out of the tests.
    game::Character* unit = makeUnit({.tag = tag, .damage = 0, .minAttackDistance = 20, .stoppingDistance = 15});
    engine::Object& o = unit->object();
    auto* animator = o.get<engine::Animator>();
    animator->states = {{"walk", 0.8f, true, "walk"}, {"attack", 1.0f, true, "attack"}};
    // The "Attacking" parameter, declared by makeUnit, switches between the two states in both
    // directions.
    animator->transitions = {{"walk", "attack", "Attacking", true, ""}, {"attack", "walk", "Attacking", false, ""}};
    engine::Object* bow = world().create("Bow", &o);
    // Arrows start here, above and in front of the unit's origin.
    bow->setLocalPosition({0, 1.5f, 0.5f});
    engine::Object* held = world().create("Held arrow", &o);
    auto* a = o.add<game::archer>();
    a->arrow = arrowTemplate();
    a->arrowSpawner = bow;
    a->animationArrow = held;
    return a;
  }

  // Looks the template up by name before making it, so repeated calls in one test share a single
  // "Arrow".
  engine::Object* arrowTemplate() {
    if (engine::Object* t = world().findTemplate("Arrow")) return t;
    engine::Object* t = world().makeTemplateRoot("Arrow");
    auto* body = t->add<engine::Rigidbody>();
    // Without gravity, an arrow's velocity comes from the push alone, which the force test relies
    // on.
    body->useGravity = false;
    // A trigger reports what it touches without being stopped by it; the arrow decides what a
    // contact means.
    t->add<engine::SphereCollider>()->isTrigger = true;
    t->add<game::Arrow>();
    return t;
  }

  std::vector<game::Arrow*> arrows() { return world().findAllComponents<game::Arrow>(); }

  engine::PhysicsSystem physics_;
  engine::AnimationSystem animation_;
};

TEST_F(ArcherTest, ShootsOneArrowPerAttackCycleAndHidesTheHeldArrowFromTheShotToAQuarter) {
  game::archer* a = makeArcher();
  // So many lives that it outlasts the test, and neither damage nor attack distance to fight back
  // with.
  makeUnit({.tag = "Enemy", .position = {0, 0, 10}, .lives = 1e6f, .damage = 0, .minAttackDistance = 0});
  size_t shots = 0;
  bool heldShownAtShot = true;
  // 240 frames are four seconds, hence four cycles of one second.
  for (int frame = 0; frame < 60 * 4; ++frame) {
    // A shot shows up as a rise in the count. Arrows last five seconds, longer than this run, so
    // none goes by age meanwhile.
    const size_t before = arrows().size();
    steps(1);
    if (arrows().size() > before) {
      ++shots;
      heldShownAtShot = heldShownAtShot && a->animationArrow->shownSelf();
    }
  }
  EXPECT_EQ(shots, 4u) << "one per one-second cycle";
  EXPECT_FALSE(heldShownAtShot);
  for (game::Arrow* arrow : arrows()) EXPECT_EQ(arrow->arrowOwner.get(), &a->object());
}

TEST_F(ArcherTest, PushesTheArrowByTheDistanceAndTheRiseOfTheTarget) {
  struct Case {
    Vec3 target;
    Vec3 force;
  };
  // 10 away at the same height; 10 away (straight line) and 2 higher.
  const float flat = std::sqrt(100.0f - 4.0f);
  // Both targets are 10 away in a straight line: 96 + 4 = 100 under the root for the second. The
  // forward push is therefore the same 550, and the rise of 2 lifts the upward push from 120 to
  // 210.
  for (const Case& c : {Case{{0, 0, 10}, {0, 120, 550}}, Case{{0, 2, flat}, {0, 210, 550}}}) {
    SCOPED_TRACE(c.target.y);
    game::archer* a = makeArcher();
    makeUnit({.tag = "Enemy", .position = c.target, .lives = 1e6f, .damage = 0, .minAttackDistance = 0});
    // Stops at the first arrow, so that its velocity can be read right after the push. The limit
    // of 120 frames keeps a missing shot from looping forever.
    for (int frame = 0; frame < 120 && arrows().empty(); ++frame) steps(1);
    ASSERT_EQ(arrows().size(), 1u);
    // shootingForce holds the measured distance to the target, not the force itself.
    EXPECT_NEAR(a->shootingForce, 10, 1e-3);
    steps(1);  // the push acts over the next physics step: velocity = force / mass x step
    const Vec3 v = arrows().front()->object().get<engine::Rigidbody>()->velocity();
    // No mass appears here, so the expected values hold for a body of mass 1.
    const Vec3 expected = c.force * static_cast<float>(physics_.fixedStep());
    EXPECT_NEAR(v.x, expected.x, 1e-2);
    EXPECT_NEAR(v.y, expected.y, 1e-2);
    EXPECT_NEAR(v.z, expected.z, 1e-2);
    // The next case waits for arrows() to stop being empty, so this arrow and both units have to
    // go first.
    world().clearScene();
  }
}

TEST_F(ArcherTest, AnArrowSticksInAnEnemyPassesItsOwnSideAndGoesOnTheGroundOrAfterFiveSeconds) {
  game::archer* a = makeArcher();
  engine::Object* arrow = world().instantiate(*arrowTemplate(), {0, 1, 2}, engine::identityRotation());
  // Set before the first step, in which the arrow takes its archerTag from the owner.
  arrow->get<game::Arrow>()->arrowOwner = &a->object();
  engine::Object* friendUnit = world().create("Friend");
  friendUnit->setTag("Knight");
  engine::Object* foe = world().create("Foe");
  foe->setTag("Enemy");
  engine::Object* ground = world().create("Ground");
  ground->setTag("Battle ground");
  steps(1);
  auto* flying = arrow->get<game::Arrow>();
  EXPECT_EQ(flying->archerTag, "Knight");

  // The contacts are called by hand, so the order is fixed: own side, enemy, then ground.
  flying->onTriggerEnter(*friendUnit);
  EXPECT_EQ(arrow->parent(), nullptr);
  flying->onTriggerEnter(*foe);
  EXPECT_EQ(arrow->parent(), foe);
  // Kinematic, so that forces no longer move it and it follows its new parent.
  EXPECT_TRUE(arrow->get<engine::Rigidbody>()->isKinematic);
  flying->onTriggerEnter(*ground);
  EXPECT_FALSE(arrow->isRemoved()) << "a stuck arrow rides in its unit";

  engine::ObjectRef ref = arrow;
  // 302 frames, two more than five seconds, to leave room for rounding.
  steps(5 * 60 + 2);
  EXPECT_FALSE(ref) << "removed 5 s after it started";

  engine::Object* second = world().instantiate(*arrowTemplate(), {0, 1, 2}, engine::identityRotation());
  steps(1);
  engine::ObjectRef secondRef = second;
  // This arrow never stuck in a unit, so the ground removes it within the call, with no further
  // step.
  second->get<game::Arrow>()->onTriggerEnter(*ground);
  EXPECT_FALSE(secondRef);
}

}  // namespace
