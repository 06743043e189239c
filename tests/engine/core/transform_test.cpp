#include <gtest/gtest.h>

#include "engine/core/engine.h"

using namespace engine;

namespace {

void expectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

struct TransformTest : ::testing::Test {
  Engine engine;
  World& world = engine.world();
};

TEST_F(TransformTest, WorldPositionFollowsParentRotationAndScale) {
  Object* parent = world.create("p");
  parent->setLocalPosition({10, 0, 0});
  parent->setLocalRotation(fromEuler({0, 90, 0}));
  parent->setLocalScale({2, 2, 2});
  Object* child = world.create("c", parent);
  child->setLocalPosition({0, 0, 1});
  expectNear(child->position(), {12, 0, 0});
  expectNear(child->forward(), {1, 0, 0});
  child->setPosition({10, 4, 0});
  expectNear(child->localPosition(), {0, 2, 0});
}

TEST_F(TransformTest, CopiesUnderAParentKeepWorldPlacementOrTakeTheLayout) {
  Object* list = world.create("Character buttons");
  list->setLocalPosition({100, 50, 0});
  Object* templ = world.makeTemplateRoot("button");
  templ->setLocalPosition({5, 6, 0});
  Object* kept = world.instantiate(*templ, Vec3(1, 2, 3), identityRotation(), list, true);
  expectNear(kept->position(), {1, 2, 3});
  Object* laidOut = world.instantiate(*templ, list, false);
  expectNear(laidOut->localPosition(), {5, 6, 0});
  expectNear(laidOut->position(), {105, 56, 0});
  EXPECT_EQ(list->children().size(), 2u);
}

TEST_F(TransformTest, EulerRoundTripAndYawOfAPureTurn) {
  for (float yaw : {0.0f, 45.0f, 90.0f, 179.0f, 270.0f}) {
    const Vec3 e = toEuler(fromEuler({0, yaw, 0}));
    EXPECT_NEAR(e.y, yaw, 1e-3f) << yaw;
    EXPECT_NEAR(e.x, 0, 1e-3f);
  }
  const Vec3 e = toEuler(fromEuler({30, 60, 10}));
  expectNear(e, {30, 60, 10});
}

TEST_F(TransformTest, LookAtAZeroDirectionKeepsTheRotationAndUpwardLookIsDefined) {
  Object* o = world.create("arrow");
  o->setRotation(fromEuler({0, 30, 0}));
  const Quat before = o->rotation();
  o->lookAt(o->position());
  EXPECT_EQ(o->rotation(), before);
  const Quat up = lookRotation({0, 1, 0});
  expectNear(up * kWorldForward, {0, 1, 0});
}

TEST_F(TransformTest, PlainAndGeneralNumberTexts) {
  EXPECT_EQ(formatPlain(10), "10");
  EXPECT_EQ(formatPlain(2.5), "2.5");
  EXPECT_EQ(formatPlain(0.1f), "0.1");
  EXPECT_EQ(formatPlain(-0.0), "0");
  EXPECT_EQ(formatGeneral(25), "25");
  EXPECT_EQ(formatGeneral(12.5), "12.5");
}

}  // namespace
