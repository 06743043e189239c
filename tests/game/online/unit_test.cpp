// The networked unit on two devices: who it belongs to, what the client sees of it, how it fights
// and dies on the master client, and wizards.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.h"
#include "engine/net/world/net_math.h"
#include "unit_world.h"

namespace {

using engine::Vec3;
using units_test::Device;
using units_test::kClientColor;
using units_test::kMasterColor;

// Plays out units on a master client and a client that run in one process, stepped in turn by
// frames(). A test deploys on the master client, steps a few frames so the unit reaches the other
// device, and fetches its counterpart there with copyOf(). It then changes the master's unit and
// watches both sides. Before it reads a device's state directly, a test names that device with
// on(); deploy() leaves the master client named.
class UnitTest : public units_test::TwoDevices {};

TEST_F(UnitTest, EachDeviceTagsAndColoursAUnitByThePlayerItBelongsTo) {
  game::Unit* mastersOnMaster = deploy(true, {-10, 0, 0});
  game::Unit* clientsOnMaster = deploy(false, {10, 0, 0});
  frames(3);
  game::Unit* mastersOnClient = client_.copyOf(&mastersOnMaster->object());
  game::Unit* clientsOnClient = client_.copyOf(&clientsOnMaster->object());
  ASSERT_TRUE(mastersOnClient && clientsOnClient);

  struct Case {
    const char* what;
    game::Unit* unit;
    bool local;
    const char* tag;
    const char* attackTag;
    const char* castleAttackTag;
    engine::Color colour;
  };
  // The tags and the colour follow the owner and are the same on both devices; only local changes.
  // The master's unit is "Master unit" in rows one and three, but local only in the first.
  for (const Case& c : {Case{"master's unit on the master", mastersOnMaster, true, "Master unit", "Client unit", "Client castle", kMasterColor},
                        Case{"client's unit on the master", clientsOnMaster, false, "Client unit", "Master unit", "Master castle", kClientColor},
                        Case{"master's unit on the client", mastersOnClient, false, "Master unit", "Client unit", "Client castle", kMasterColor},
                        Case{"client's unit on the client", clientsOnClient, true, "Client unit", "Master unit", "Master castle", kClientColor}}) {
    SCOPED_TRACE(c.what);
    // The device is found from the world that holds the unit, so a row cannot be checked under the
    // wrong engine.
    on(&c.unit->object().world() == &master_.world() ? master_ : client_);
    EXPECT_EQ(c.unit->local, c.local);
    EXPECT_EQ(c.unit->object().tag(), c.tag);
    EXPECT_EQ(c.unit->attackTag, c.attackTag);
    EXPECT_EQ(c.unit->castleAttackTag, c.castleAttackTag);
    EXPECT_EQ(c.unit->healthBar->color, c.colour);
  }
  // For one and the same unit, master differs by device.
  EXPECT_TRUE(mastersOnMaster->master);
  EXPECT_FALSE(mastersOnClient->master);
}

TEST_F(UnitTest, TheClientFollowsTheStreamAfterItsFirstSecondAtTheEstimatedSpeed) {
  game::Unit* unit = deploy(true, {-10, 0, 0});
  frames(3);
  game::Unit* copy = client_.copyOf(&unit->object());
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->clientStarted);
  on(client_);
  EXPECT_TRUE(copy->agent->enabled()) << "the copy steers itself in its first second";

  // The master's unit walks along x at 3 m/s; the copy follows at about that speed.
  const engine::Quat facing = engine::angleAxis(90, engine::kWorldUp);
  // 150 frames are 2.5 s, and each moves the unit 3 / 60 = 0.05 m, so the master's unit ends 7.5 m
  // along, at x = -2.5.
  for (int frame = 0; frame < 150; ++frame) {
    unit->object().setPosition(unit->object().position() + Vec3(3 * units_test::kFrame, 0, 0));
    unit->object().setRotation(facing);
    frames(1);
  }
  EXPECT_TRUE(copy->clientStarted);
  on(client_);
  EXPECT_FALSE(copy->agent->enabled());
  EXPECT_NEAR(copy->clientSpeed, 3, 0.5);
  // It stood for its first second (no navigation mesh here), then walked 1.5 s at that speed.
  EXPECT_NEAR(copy->object().position().x, -10 + 1.5f * 3, 0.6f);
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped.
  EXPECT_GT(std::abs(glm::dot(copy->object().rotation(), facing)), 0.99f);

  // Health is applied at once, and the bar follows it.
  unit->health = 40;
  // With a stream rate of 10, messages are about six frames apart, so eight frames are enough for
  // one to arrive.
  frames(8);
  EXPECT_FLOAT_EQ(copy->health, 40);
  on(client_);
  EXPECT_FLOAT_EQ(copy->healthBar->fillAmount(), 0.4f);
}

TEST_F(UnitTest, ClientCopiesInTheirFirstSecondSteerButNeverDamageUnitsOrCastleParts) {
  // On the master client the units deal no damage, so any loss on the client would be its own.
  game::Unit* attacker = deploy(true, {19, 0, 2});
  game::Unit* victim = deploy(false, {19, 0, 3});
  // This changes the master client's units only. The copies keep damage 10, so a hit dealt on the
  // client would show.
  attacker->damage = 0;
  victim->damage = 0;
  game::CastleMultiplayer* clientCastle = client_.castle(false);
  clientCastle->castleParts[0].strength = 0.001f;  // the client's copy of the part: any hit ends it
  frames(3);
  game::Unit* attackerCopy = client_.copyOf(&attacker->object());
  game::Unit* victimCopy = client_.copyOf(&victim->object());
  ASSERT_TRUE(attackerCopy && victimCopy);
  ASSERT_EQ(attackerCopy->attackTag, "Client unit");
  ASSERT_EQ(attackerCopy->damage, 10) << "the copies keep the template's damage";

  bool attackedOnClient = false;
  // Ends when the copy starts to follow the stream, since the test is about the time in which it
  // steers itself.
  for (int frame = 0; frame < 50 && !attackerCopy->clientStarted; ++frame) {
    frames(1);
    on(client_);
    attackedOnClient = attackedOnClient || attackerCopy->anims.front()->getBool("Attacking");
    // Checked in each frame because the stream brings health 100 from the master client and could
    // cover up a loss before the loop ends.
    EXPECT_FLOAT_EQ(victimCopy->health, 100);
  }
  EXPECT_TRUE(attackedOnClient) << "the copy fights its enemy's copy, in looks only";
  EXPECT_FLOAT_EQ(clientCastle->castleParts[0].strength, 0.001f);
  // Leaves time for a message about the part to cross between the devices before both are checked.
  frames(3);
  for (Device* d : {&master_, &client_}) EXPECT_FALSE(d->castle(false)->castleParts[0].destroyed);
}

TEST_F(UnitTest, HealthTestsKillAUnitOnceHoweverFarBelowZeroItIsAndCountTheKillForTheOtherPlayer) {
  struct Case {
    float health;
    bool mastersUnit;
    bool dies;
  };
  // The limit is zero itself: 0.01 lives and 0 dies. The values far below zero must still give one
  // kill and one effect each.
  for (const Case& c : {Case{0.01f, false, false}, Case{0, false, true}, Case{-150, false, true}, Case{-350, false, true},
                        Case{-150, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.health << (c.mastersUnit ? " master's" : " client's"));
    game::Unit* unit = deploy(c.mastersUnit, {10, 0, 10});
    frames(3);
    on(master_);
    // The reference turns null when the unit is removed, whereas the plain pointer must not be
    // used after that. The network id is saved for the same reason.
    const engine::ObjectRef onMaster = &unit->object();
    const engine::net::NetworkId id = unit->object().get<engine::net::NetworkIdentity>()->networkId();
    ASSERT_TRUE(client_.net.find(id));
    game::CastleMultiplayer* score = master_.castle(true);
    // Scores and death effects carry over from case to case, so each case compares with the counts
    // taken just before its unit dies.
    const int masterKills = score->masterKills;
    const int clientKills = score->clientKills;
    const size_t effects = master_.count("Death");
    unit->health = c.health;
    frames(3);
    on(master_);
    EXPECT_EQ(!onMaster, c.dies);
    EXPECT_EQ(client_.net.find(id) == nullptr, c.dies) << "the client's copy goes with the networked removal";
    // A client's unit is the master's kill, a master's unit the client's.
    EXPECT_EQ(score->masterKills, masterKills + (c.dies && !c.mastersUnit ? 1 : 0));
    EXPECT_EQ(score->clientKills, clientKills + (c.dies && c.mastersUnit ? 1 : 0));
    EXPECT_EQ(master_.count("Death"), effects + (c.dies ? 1 : 0));
    EXPECT_EQ(client_.count("Death"), effects + (c.dies ? 1 : 0));
    // A survivor would otherwise stay on the spot where later cases deploy, and be an enemy to the
    // master's unit in the last one.
    if (!c.dies) master_.net.destroy(*onMaster);
  }
}

TEST_F(UnitTest, EngagesAtTheRadiusAttacksCastlePartsOnlyInsideTheStoppingDistance) {
  game::Unit* unit = deploy(true, {0, 0, 0});
  frames(2);
  // Without damage the part keeps its strength through both positions.
  unit->damage = 0;

  // A castle part exactly at castleStoppingDistance is walked to, not attacked.
  engine::Object* part = master_.castle(false)->castleParts[0].castlePart.get();
  // The tower is at x = 20 and the distance is 3, so the unit stands at x = 17, exactly on the
  // limit. The second position, x = 17.01, is 2.99 away and counts as inside.
  unit->object().setPosition(part->position() - Vec3(unit->castleStoppingDistance, 0, 0));
  frames(2);
  EXPECT_EQ(unit->enemyCastle.get(), part);
  EXPECT_FALSE(unit->anims.front()->getBool("Attacking"));
  EXPECT_FALSE(unit->agent->isStopped);
  EXPECT_EQ(unit->agent->destination(), part->position());
  unit->object().setPosition(part->position() - Vec3(unit->castleStoppingDistance - 0.01f, 0, 0));
  frames(1);
  EXPECT_TRUE(unit->anims.front()->getBool("Attacking"));
  EXPECT_TRUE(unit->agent->isStopped) << "it stands while it hits the part";

  // An enemy exactly at minAttackDistance is engaged; of two equally near, the first listed.
  unit->object().setPosition({0, 0, 0});
  // Both enemies are exactly 8 m away, on opposite sides, so distance cannot decide between them
  // and the order of deployment does. Unlike the castle limit, this one includes its end point.
  game::Unit* first = deploy(false, {0, 0, unit->minAttackDistance});
  game::Unit* second = deploy(false, {0, 0, -unit->minAttackDistance});
  frames(2);
  EXPECT_EQ(unit->GetTarget(unit->attackTag), &first->object());
  EXPECT_EQ(unit->agent->destination(), first->object().position());
  EXPECT_FALSE(unit->anims.front()->getBool("Attacking")) << "engaged, not yet within reach";
  (void)second;
}

TEST_F(UnitTest, AMoveOrderNearerThanItsStoppingDistanceEndsAtTheNextUpdate) {
  game::Unit* unit = deploy(true, {0, 0, 0});
  frames(2);
  ASSERT_FLOAT_EQ(unit->defaultStoppingDistance, 1.5f);
  // The order ends although 2.05 is a little more than the stopping distance of 2 that an order
  // sets, while the one 5 m away below goes on.
  unit->MoveToClick({0, 0, 2.05f});
  frames(1);
  // A zero clickedPosition stands for no order, and the agent returns to its default stopping
  // distance along with it.
  EXPECT_EQ(unit->clickedPosition, Vec3(0, 0, 0)) << "the order is done";
  EXPECT_FLOAT_EQ(unit->agent->stoppingDistance, 1.5f);

  unit->MoveToClick({0, 0, 5});
  frames(1);
  EXPECT_EQ(unit->clickedPosition, Vec3(0, 0, 5));
  EXPECT_FLOAT_EQ(unit->agent->stoppingDistance, 2);
  EXPECT_EQ(unit->agent->destination(), Vec3(0, 0, 5));
}

}  // namespace
