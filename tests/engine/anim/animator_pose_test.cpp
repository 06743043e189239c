// Poses: the animator moves the named parts of its unit and always measures from their rest pose.
#include <gtest/gtest.h>

#include <cmath>

#include "anim_test_support.h"
#include "pose.h"  // private: the pose table is checked directly for seamless loops

namespace {

using anim_test::AnimFixture;
using engine::Animator;
using engine::Object;

// Angle between two rotations in degrees.
float degreesBetween(const engine::Quat& a, const engine::Quat& b) {
  const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  return glm::degrees(2 * std::acos(std::min(1.0f, d)));
}

struct Rest {
  engine::Vec3 position;
  engine::Quat rotation;
};

Rest restOf(const Object& o) { return {o.localPosition(), o.localRotation()}; }

void expectAtRest(const Object& o, const Rest& rest) {
  EXPECT_NEAR(glm::length(o.localPosition() - rest.position), 0.0f, 1e-5f) << o.name();
  EXPECT_LT(degreesBetween(o.localRotation(), rest.rotation), 0.05f) << o.name();
}

class AnimatorPoseTest : public AnimFixture {
 protected:
  void SetUp() override {
    unit_ = makeUnit();
    animator_ = unit_->add<Animator>();
    anim_test::giveUnitController(*animator_);
    leftLeg_ = unit_->findChild("LeftLeg");
    rightArm_ = unit_->findChild("Body/RightArm");
    body_ = unit_->findChild("Body");
  }
  Object* unit_ = nullptr;
  Animator* animator_ = nullptr;
  Object* leftLeg_ = nullptr;
  Object* rightArm_ = nullptr;
  Object* body_ = nullptr;
};

TEST_F(AnimatorPoseTest, WalkingSwingsTheLegsAndStoppingReturnsThemToRest) {
  animator_->parameters = {{"Stop"}};
  animator_->states = {{"walk", 0.5f, true, "walk"}, {"stand", 2, true, "idle"}};
  animator_->transitions = {{"walk", "stand", "Stop", true, ""}};
  const Rest legRest = restOf(*leftLeg_);
  const Rest armRest = restOf(*rightArm_);
  steps(8);  // a quarter of a walk cycle: the legs near full swing
  EXPECT_GT(degreesBetween(leftLeg_->localRotation(), legRest.rotation), 15.0f);
  EXPECT_GT(degreesBetween(rightArm_->localRotation(), armRest.rotation), 10.0f);

  // Many cycles stopped at an odd phase, then standing: idle leaves the legs alone, so they are
  // back exactly at rest once the blend is over.
  steps(607);
  animator_->setBool("Stop", true);
  steps(30);
  EXPECT_EQ(animator_->currentStateName(), "stand");
  expectAtRest(*leftLeg_, legRest);
}

TEST_F(AnimatorPoseTest, TheWeaponArmStrikesOncePerAttackCycle) {
  const Rest armRest = restOf(*rightArm_);
  animator_->crossFade = 0;
  animator_->setBool("Attacking", true);
  steps(1);  // into attack (1 s per cycle)
  // Sample the arm over one cycle: it leaves rest, rises and comes back to rest by the cycle's end.
  float largest = 0;
  int largestFrame = 0;
  for (int frame = 1; frame <= 60; ++frame) {
    steps(1);
    const float angle = degreesBetween(rightArm_->localRotation(), armRest.rotation);
    if (angle > largest) {
      largest = angle;
      largestFrame = frame;
    }
  }
  EXPECT_GT(largest, 90.0f);
  EXPECT_GT(largestFrame, 25);  // raised in the wind-up...
  EXPECT_LT(largestFrame, 40);
  expectAtRest(*rightArm_, armRest);  // ...and down at the cycle's end, the hit behind it
}

TEST_F(AnimatorPoseTest, DyingTopplesTheBodyAndHoldsTheLastPose) {
  const Rest bodyRest = restOf(*body_);
  animator_->setBool("Dead", true);
  steps(120);
  const engine::Quat fallen = body_->localRotation();
  EXPECT_GT(degreesBetween(fallen, bodyRest.rotation), 60.0f);
  steps(30);
  EXPECT_LT(degreesBetween(body_->localRotation(), fallen), 1e-3f);
}

TEST_F(AnimatorPoseTest, PartsUnderANestedAnimatorBelongToIt) {
  Object* shield = engine_.world().create("Shield", unit_);
  Object* weapon = engine_.world().create("Weapon", shield);
  Animator* inner = shield->add<Animator>();
  inner->states = {{"still", 1, true, "none"}};
  inner->setEnabled(false);  // so that only the outer animator could move the weapon
  const Rest weaponRest = restOf(*weapon);
  const Rest armRest = restOf(*rightArm_);
  animator_->setBool("Attacking", true);
  steps(30);
  EXPECT_GT(degreesBetween(rightArm_->localRotation(), armRest.rotation), 30.0f);
  expectAtRest(*weapon, weaponRest);
}

TEST_F(AnimatorPoseTest, ANewStateBlendsInInsteadOfJumping) {
  const Rest armRest = restOf(*rightArm_);
  steps(8);  // the walk swings the arm by about 22 degrees; the die pose starts with it at rest
  const float swung = degreesBetween(rightArm_->localRotation(), armRest.rotation);
  ASSERT_GT(swung, 15.0f);
  animator_->setBool("Dead", true);
  steps(1);
  EXPECT_GT(degreesBetween(rightArm_->localRotation(), armRest.rotation), swung - 3.0f);
  steps(60);  // blend over: the die pose spreads the arm sideways, far from the walk's swing
  EXPECT_GT(degreesBetween(rightArm_->localRotation(), armRest.rotation), 40.0f);
}

// Looping poses must meet themselves at the cycle's ends, or every loop pops.
TEST(PoseTable, LoopingPosesAreSeamless) {
  using engine::detail::PoseKind;
  for (PoseKind pose : {PoseKind::Idle, PoseKind::Walk, PoseKind::Attack, PoseKind::Summon}) {
    const auto starts = engine::detail::poseOffsets(pose, 0);
    const auto ends = engine::detail::poseOffsets(pose, 1);
    for (size_t part = 0; part < engine::detail::kBodyPartNames.size(); ++part) {
      const auto& start = starts[part];
      const auto& end = ends[part];
      EXPECT_NEAR(glm::length(start.position - end.position), 0.0f, 1e-5f)
          << "pose " << static_cast<int>(pose) << " part " << engine::detail::kBodyPartNames[part];
      EXPECT_LT(degreesBetween(start.rotation, end.rotation), 0.01f)
          << "pose " << static_cast<int>(pose) << " part " << engine::detail::kBodyPartNames[part];
    }
  }
}

}  // namespace
