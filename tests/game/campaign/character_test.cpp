// The unit behaviours that are easy to get wrong: targets, engagement, castle reach, damage, death.
#include <gtest/gtest.h>

#include "campaign_test_support.h"
#include "game/campaign/walk_area.h"

namespace {

using campaign_test::CampaignFixture;
using campaign_test::UnitSpec;
using engine::Vec3;

// Frames advanced by steps last a sixtieth of a second, so the frame counts below read as time:
// steps(60) is one second.
class CharacterTest : public CampaignFixture {};

TEST_F(CharacterTest, KeepsATargetWithinTwoUnitsAndOtherwiseSwitchesToTheNearest) {
  struct Case {
    float currentDistance;
    bool keeps;
  };
  // A rival stands at distance 1 in each round, so a plain nearest search would choose it every
  // time. The current target survives at 1.5 and at exactly 2.0, which makes the limit inclusive,
  // and loses its place at 2.5.
  for (const Case& c : {Case{1.5f, true}, Case{2.0f, true}, Case{2.5f, false}}) {
    SCOPED_TRACE(c.currentDistance);
    game::Character* unit = makeUnit({.tag = "Knight"});
    game::Character* current = makeUnit({.tag = "Enemy", .position = {c.currentDistance, 0, 0}});
    // The target is set by hand and findCurrentTarget is called without a frame, so the choice
    // rule is tested apart from movement and damage.
    unit->currentTarget = &current->object();
    game::Character* nearer = makeUnit({.tag = "Enemy", .position = {0, 0, 1.0f}});
    unit->findCurrentTarget();
    EXPECT_EQ(unit->currentTarget.get(), c.keeps ? &current->object() : &nearer->object());
    // The rounds share one world, and enemies left over from this one would be candidates in the
    // next.
    world().clearScene();
  }
}

TEST_F(CharacterTest, EqualDistancesGoToTheEarlierCandidateAndNoCandidateChangesNothing) {
  game::Character* unit = makeUnit({.tag = "Knight"});
  // With no enemy in the scene the search must leave the reference empty.
  unit->findCurrentTarget();
  EXPECT_FALSE(unit->currentTarget);
  game::Character* first = makeUnit({.tag = "Enemy", .position = {5, 0, 0}});
  makeUnit({.tag = "Enemy", .position = {-5, 0, 0}});
  // Both enemies are 5 away, so distance cannot separate them. The first one created must win,
  // which means a later candidate has to be strictly nearer to replace it.
  unit->findCurrentTarget();
  EXPECT_EQ(unit->currentTarget.get(), &first->object());
}

TEST_F(CharacterTest, ATargetExactlyAtTheEngagementRadiusIsNotEngaged) {
  makePart("Enemy Castle", {50, 0, 0}, 100);
  game::Character* unit = makeUnit({.tag = "Knight", .minAttackDistance = 8});
  // An engagement radius of 0 keeps this enemy passive, because no distance is below it. The
  // knight's radius of 8 equals the distance exactly.
  game::Character* enemy = makeUnit({.tag = "Enemy", .position = {0, 0, 8}, .minAttackDistance = 0});
  steps(2);
  auto* agent = unit->object().get<engine::NavAgent>();
  // Being the current target and being engaged are separate: the enemy at 8 is already chosen, yet
  // the destination is still the castle.
  EXPECT_EQ(unit->currentTarget.get(), &enemy->object());
  EXPECT_EQ(agent->destination(), Vec3(50, 0, 0)) << "marches on the castle";

  enemy->object().setPosition({0, 0, 7.99f});
  steps(1);
  EXPECT_EQ(agent->destination(), Vec3(0, 0, 7.99f)) << "closes on the target";
  EXPECT_FALSE(attacking(*unit)) << "not yet within the stopping distance";
}

TEST_F(CharacterTest, ACastleExactlyAtStoppingDistancePlusSizeIsAttacked) {
  struct Case {
    float distance;
    bool attacked;
  };
  // The reach is the castle stopping distance 2 plus the part's size 3, which gives 5. The limit
  // is inclusive, so 5.0 attacks and halts the agent while 5.01 does neither.
  for (const Case& c : {Case{5.0f, true}, Case{5.01f, false}}) {
    SCOPED_TRACE(c.distance);
    game::Castle* part = makePart("Enemy Castle", {c.distance, 0, 0}, 100, 3);
    // At 60 damage per second each frame takes one life, so two attacking frames bring 100 down to
    // 98.
    game::Character* unit = makeUnit({.tag = "Knight", .damage = 60, .castleStoppingDistance = 2});
    steps(2);  // start, then one frame with time
    EXPECT_EQ(attacking(*unit), c.attacked);
    EXPECT_EQ(unit->object().get<engine::NavAgent>()->isStopped, c.attacked);
    if (c.attacked) EXPECT_NEAR(part->lives, 98, 1e-3) << "60 per second over two frames";
    else EXPECT_FLOAT_EQ(part->lives, 100);
    world().clearScene();
  }
}

TEST_F(CharacterTest, DamageIsPerSecondOfGameTimeAndStopsAtTimeScaleZero) {
  game::Character* unit = makeUnit({.tag = "Knight", .damage = 10});
  // The enemy deals no damage, so the knight lives through the whole measurement.
  game::Character* enemy = makeUnit({.tag = "Enemy", .position = {1, 0, 0}, .lives = 100, .damage = 0});
  steps(1);  // starts; this frame already deals damage
  // The baseline is read after the starting frame, because damage dealt there would otherwise be
  // counted on top of the 60 measured frames.
  const float afterStart = enemy->lives;
  steps(60);
  EXPECT_NEAR(afterStart - enemy->lives, 10, 1e-3);
  EXPECT_TRUE(attacking(*unit));
  engine::Time::setTimeScale(0);
  const float frozen = enemy->lives;
  // Frames still run at scale zero but carry no game time, so an attack in progress must take
  // nothing.
  steps(30);
  EXPECT_FLOAT_EQ(enemy->lives, frozen);
  engine::Time::setTimeScale(1);
}

TEST_F(CharacterTest, DiesBelowOneLifePayingGoldAndCountingOnlyEnemies) {
  struct Case {
    std::string tag;
    float lives;
    bool dies;
    int kills;
  };
  // The threshold is strict: 0.5 lives die, exactly 1.0 survives. The knight's death pays the same
  // 30 gold, 100 to 130, but leaves the kill count at 0.
  for (const Case& c : {Case{"Enemy", 0.5f, true, 1}, Case{"Enemy", 1.0f, false, 0}, Case{"Knight", 0.5f, true, 0}}) {
    SCOPED_TRACE(c.tag + " " + std::to_string(c.lives));
    // Both counters are static and would carry over from the previous case.
    game::Manager::enemiesKilled = 0;
    game::CharacterManager::gold = 100;
    game::Character* unit = makeUnit({.tag = c.tag, .lives = c.lives, .addGold = 30});
    // The reference turns false once the object is gone, so the death can be checked without
    // touching the unit's pointer.
    engine::ObjectRef ref = &unit->object();
    steps(1);
    EXPECT_EQ(!ref, c.dies) << "gone before the next frame";
    EXPECT_EQ(game::CharacterManager::gold, c.dies ? 130 : 100);
    EXPECT_EQ(game::Manager::enemiesKilled, c.kills);
    world().clearScene();
  }
}

TEST_F(CharacterTest, ADyingUnitMakesTheOthersPickAgain) {
  // With a radius of 0 the knight never engages, so neither enemy loses lives to it and the death
  // below comes from the test alone.
  game::Character* unit = makeUnit({.tag = "Knight", .minAttackDistance = 0});
  game::Character* doomed = makeUnit({.tag = "Enemy", .position = {3, 0, 0}, .damage = 0});
  game::Character* other = makeUnit({.tag = "Enemy", .position = {6, 0, 0}, .damage = 0});
  steps(1);
  ASSERT_EQ(unit->currentTarget.get(), &doomed->object());
  // The target at 3 is taken away by hand. The enemy at 6 is then the sole candidate left, and two
  // frames are allowed for the death and the new choice.
  doomed->lives = 0;
  steps(2);
  EXPECT_EQ(unit->currentTarget.get(), &other->object());
}

TEST_F(CharacterTest, AWizardWithNoSkeletonsStillStopsForOneSecondAndSummonsNothing) {
  game::Character* wizard = makeUnit({.tag = "Knight"});
  wizard->wizard = true;
  wizard->skeletonAmount = 0;
  // A wait of 10 seconds keeps a second summoning out of the roughly one second tested here.
  wizard->newSkeletonsWaitTime = 10;
  engine::Object* skeleton = world().makeTemplateRoot("Skeleton");
  wizard->skeleton = skeleton;
  // Counted after the template is made, so that a difference at the end could come from summoning
  // alone.
  const size_t before = world().allObjects().size();
  steps(1);
  EXPECT_TRUE(wizard->wizardSpawns);
  EXPECT_TRUE(wizard->object().get<engine::NavAgent>()->isStopped);
  EXPECT_TRUE(wizard->object().get<engine::Animator>()->getBool("Spawning"));
  steps(59);
  EXPECT_TRUE(wizard->wizardSpawns) << "0.5 s before and 0.5 s after the (empty) summoning";
  // Sixty frames have passed by now, exactly one second; four more give the two half-second waits
  // room to finish on a frame boundary.
  steps(4);
  EXPECT_FALSE(wizard->wizardSpawns);
  EXPECT_FALSE(wizard->object().get<engine::Animator>()->getBool("Spawning"));
  EXPECT_EQ(world().allObjects().size(), before);
}

TEST_F(CharacterTest, AWizardSummonsItsSkeletonsOverTwoSecondsBesideItself) {
  // Standing away from the origin makes a skeleton placed relative to the world instead of the
  // wizard fail the offset checks.
  game::Character* wizard = makeUnit({.tag = "Knight", .position = {10, 0, 10}});
  wizard->wizard = true;
  wizard->skeletonAmount = 2;
  wizard->newSkeletonsWaitTime = 10;
  engine::Object* skeleton = world().makeTemplateRoot("Skeleton");
  wizard->skeleton = skeleton;
  steps(33);  // the first after 0.5 s
  // Summoned units carry the template's name. The expected counts match the number summoned, so
  // the template root itself is not among the listed objects.
  auto count = [&] {
    size_t n = 0;
    for (engine::Object* o : world().allObjects()) n += o->name() == "Skeleton";
    return n;
  };
  EXPECT_EQ(count(), 1u);
  // One more second brings the second skeleton, at about 1.5 s; the closing half second completes
  // the two.
  steps(60);
  EXPECT_EQ(count(), 2u);
  for (engine::Object* o : world().allObjects()) {
    if (o->name() != "Skeleton") continue;
    const Vec3 d = o->position() - Vec3(10, 0, 10);
    EXPECT_GE(d.x, 1);
    EXPECT_LE(d.x, 2);
    EXPECT_LE(std::abs(d.z), 0.5f);
    EXPECT_EQ(d.y, 0);
  }
}

TEST_F(CharacterTest, AClickedPointCountsAsReachedWithinStoppingDistancePlusOne) {
  makePart("Enemy Castle", {50, 0, 0}, 100);
  game::Character* unit = makeUnit({.tag = "Knight", .stoppingDistance = 1.5f});
  steps(1);
  unit->goingToClickedPos = true;
  // Stopping distance 1.5 plus 1 gives a reach of 2.5, so 2.6 is still under way and 2.4 counts as
  // arrived.
  unit->targetPosition = {2.6f, 0, 0};
  steps(1);
  EXPECT_TRUE(unit->goingToClickedPos);
  unit->targetPosition = {2.4f, 0, 0};
  steps(1);
  EXPECT_FALSE(unit->goingToClickedPos);
  // Arrival clears the flag; the return to the castle is checked one frame later.
  steps(1);
  EXPECT_EQ(unit->object().get<engine::NavAgent>()->destination(), Vec3(50, 0, 0)) << "back to the castle";
}

TEST_F(CharacterTest, WithNoCastleAndNoTargetAUnitWithoutWalkAreaKeepsItsState) {
  game::Character* unit = makeUnit({.tag = "Knight"});
  steps(3);
  // Nothing here offers a goal, so the agent must stay without a destination instead of being sent
  // to some default point.
  EXPECT_FALSE(unit->object().get<engine::NavAgent>()->hasDestination());
  EXPECT_FALSE(attacking(*unit));
}

}  // namespace
