// The unit stream in its order and types, as one device writes it and the other reads it, and the
// client's speed estimate from it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/net/stream.h"
#include "engine/net/world/net_math.h"
#include "game/online/archer.h"
#include "game/online/register.h"
#include "game/online/unit.h"

namespace {

using engine::Vec3;
using engine::net::NetQuat;
using engine::net::NetValue;
using engine::net::NetVec3;

// Checks what a unit puts on the network stream and what it takes back, using a writer and a
// reader in memory rather than two connected devices. The fixture builds one "Soldier" in its own
// engine; a test either writes from that unit or hands it a list of values through read() and then
// looks at its fields and its animator flag. The speed tests also step the engine between
// messages, because the estimate is distance over the time that passed.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class UnitStreamTest : public ::testing::Test {
 protected:
  UnitStreamTest() {
    engine::registerAnimComponents();
    game::registerOnlineComponents();
    engine::Object* o = engine_.world().create("Soldier");
    // attacking() looks this flag up by name, so the two spellings must match.
    o->add<engine::Animator>()->parameters = {{"Attacking"}};
    unit_ = o->add<game::Unit>();
    unit_->health = 100;
    engine_.step(1.0 / 60);
  }
  // The list is taken by value and moved into the reader, so a row of the const case table is
  // copied and stays unchanged.
  void read(std::vector<NetValue> values) {
    engine::net::StreamReader in(std::move(values));
    unit_->readStream(in);
  }
  // Holds the four values of an ordinary unit. For an archer the same list is one value short,
  // which the last test uses.
  static std::vector<NetValue> message(float health, Vec3 at, bool attacking = false) {
    return {health, NetVec3{at.x, at.y, at.z}, NetQuat{0, 0, 0, 1}, attacking};
  }
  bool attacking() const { return unit_->anims.front()->getBool("Attacking"); }

  engine::Engine engine_;
  game::Unit* unit_ = nullptr;
};

TEST_F(UnitStreamTest, TheOwnerWritesHealthPositionRotationAttackingAndForArchersTheArrowForce) {
  unit_->health = 75;
  unit_->object().setPosition({1, 2, 3});
  unit_->SetAnim(true);
  engine::net::StreamWriter out;
  unit_->writeStream(out);
  ASSERT_EQ(out.values().size(), 4u);
  EXPECT_EQ(std::get<float>(out.values()[0]), 75);
  EXPECT_EQ(std::get<NetVec3>(out.values()[1]), (NetVec3{1, 2, 3}));
  EXPECT_TRUE(std::holds_alternative<NetQuat>(out.values()[2]));
  EXPECT_TRUE(std::get<bool>(out.values()[3]));

  // The same unit is written again as an archer, into a fresh writer because the first still holds
  // its four values.
  unit_->object().add<game::Archer>();
  unit_->arrowForce = {0, 120, 550};
  engine::net::StreamWriter archerOut;
  unit_->writeStream(archerOut);
  ASSERT_EQ(archerOut.values().size(), 5u);
  EXPECT_EQ(std::get<NetVec3>(archerOut.values()[4]), (NetVec3{0, 120, 550}));
}

TEST_F(UnitStreamTest, ReadingStopsAtAValueOfTheWrongTypeOrNotFiniteAndKeepsWhatCameBefore) {
  struct Case {
    const char* what;
    std::vector<NetValue> values;
    float health;
    Vec3 position;
    bool attacking;
  };
  const NetVec3 to{4, 0, 4};
  const NetQuat turn{0, 0, 0, 1};
  // The expected fields follow from where the first bad value stands. With a rotation in the
  // position's place, health 50 is already taken, while the position stays at zero and the flag
  // stays false.
  const Case cases[] = {
      {"whole message", {50.0f, to, turn, true}, 50, {4, 0, 4}, true},
      {"health as an integer", {int32_t{50}, to, turn, true}, 100, {0, 0, 0}, false},
      {"position as a rotation", {50.0f, turn, turn, true}, 50, {0, 0, 0}, false},
      {"attacking as a float", {50.0f, to, turn, 1.0f}, 50, {4, 0, 4}, false},
      {"cut short", {50.0f, to}, 50, {4, 0, 4}, false},
      {"health not a number", {kNaN, to, turn, true}, 100, {0, 0, 0}, false},
      {"position not finite", {50.0f, NetVec3{kNaN, 0, 0}, turn, true}, 50, {0, 0, 0}, false},
      {"zero rotation", {50.0f, to, NetQuat{0, 0, 0, 0}, true}, 50, {4, 0, 4}, false},
      {"empty", {}, 100, {0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All rows share one unit, so values left by the row before must be cleared or they could pass
    // for values just read.
    unit_->health = 100;
    unit_->position = {0, 0, 0};
    unit_->SetAnim(false);
    read(c.values);
    EXPECT_EQ(unit_->health, c.health);
    EXPECT_EQ(unit_->position, c.position);
    EXPECT_EQ(attacking(), c.attacking);
    // Scaling an all-zero rotation to unit length would divide by zero, so this catches a bad
    // rotation that got through.
    EXPECT_TRUE(std::isfinite(engine::net::toNet(unit_->rotation).w));
  }
}

TEST_F(UnitStreamTest, SpeedComesFromTheSecondMessageOnAndTwoMessagesInOneFrameKeepTheLastEstimate) {
  read(message(100, {0, 0, 0}));
  EXPECT_EQ(unit_->clientSpeed, 0) << "one message gives no speed";
  for (int i = 0; i < 30; ++i) engine_.step(1.0 / 60);  // half a second
  read(message(100, {0, 0, 2}));
  // 2 m in 30 frames of 1/60 s is 2 / 0.5 = 4 m/s.
  EXPECT_NEAR(unit_->clientSpeed, 4, 0.01);

  // A second message in the same frame: no time has passed since the last one.
  read(message(100, {0, 0, 3}));
  EXPECT_NEAR(unit_->clientSpeed, 4, 0.01);
  EXPECT_EQ(unit_->position, Vec3(0, 0, 3)) << "its values still count";
  for (int i = 0; i < 30; ++i) engine_.step(1.0 / 60);
  read(message(100, {0, 0, 4}));
  // From z = 3 to z = 4 in half a second is 2 m/s; measured from z = 2 it would be 4.
  EXPECT_NEAR(unit_->clientSpeed, 2, 0.01) << "measured from the later message of that frame";
}

TEST_F(UnitStreamTest, AnArcherReadsTheArrowForceAndAMessageWithoutItGivesNoEstimate) {
  unit_->object().add<game::Archer>();
  read({100.0f, NetVec3{0, 0, 0}, NetQuat{0, 0, 0, 1}, true, NetVec3{0, 120, 550}});
  EXPECT_EQ(unit_->arrowForce, Vec3(0, 120, 550));
  const float firstRead = unit_->lastSerializeTime;
  for (int i = 0; i < 30; ++i) engine_.step(1.0 / 60);
  read(message(100, {0, 0, 5}));
  EXPECT_EQ(unit_->lastSerializeTime, firstRead) << "a message cut short is not counted";
  // Had the short message counted, 5 m in half a second would have given 10 m/s.
  EXPECT_EQ(unit_->clientSpeed, 0);
}

}  // namespace
