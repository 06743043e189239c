// A castle part breaks into its fracture when its lives are gone.
#include <gtest/gtest.h>

#include "campaign_test_support.h"

namespace {

using campaign_test::CampaignFixture;
using engine::Vec3;

class CastleTest : public CampaignFixture {};

TEST_F(CastleTest, BreaksIntoItsFractureTurnedByItsYawExceptTheGateAndPartOne) {
  struct Case {
    std::string name;
    float expectedYaw;
  };
  engine::Object* fracture = world().makeTemplateRoot("Rubble");
  // All three parts are turned by 90 degrees, but only the wall passes its yaw on. With 0 lives
  // each breaks in the first step.
  for (const Case& c : {Case{"Castle gate", 0}, Case{"1", 0}, Case{"Left wall", 90}}) {
    SCOPED_TRACE(c.name);
    game::Castle* part = makePart("Enemy Castle", {4, 0, 2}, 0, 2, c.name);
    part->object().setRotation(engine::fromEuler({0, 90, 0}));
    part->fracture = fracture;
    engine::ObjectRef ref = &part->object();
    steps(1);
    EXPECT_FALSE(ref);
    // The copy carries its template's name, which is how it is found.
    engine::Object* rubble = world().findByName("Rubble");
    ASSERT_NE(rubble, nullptr);
    EXPECT_EQ(rubble->position(), Vec3(4, 0, 2));
    EXPECT_NEAR(engine::toEuler(rubble->rotation()).y, c.expectedYaw, 1e-3);
    // Removes the rubble, or the next case could find the old one. The template is made once and
    // used again after this.
    world().clearScene();
  }
}

TEST_F(CastleTest, APartWithLivesLeftStandsAndOneWithoutFractureJustGoes) {
  // Any amount above zero keeps a part standing, and a negative one counts as gone just like 0.
  game::Castle* standing = makePart("Enemy Castle", {0, 0, 0}, 0.01f);
  game::Castle* fallen = makePart("Enemy Castle", {5, 0, 0}, -3);
  engine::ObjectRef fallenRef = &fallen->object();
  steps(1);
  EXPECT_FALSE(standing->object().isRemoved());
  EXPECT_FALSE(fallenRef);
}

}  // namespace
