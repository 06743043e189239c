/*
 * Checks how local and world placement are derived from each other, along with the Euler angle,
 * look-at and number text helpers. The first tests use hand-computed values within a small
 * tolerance. The last part changes a small tree in many ways and compares the world values the
 * objects report with the walked... functions, which recompute them from the parents without a
 * tolerance.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "walked_placement.h"

using namespace engine;

namespace {

// The tolerance absorbs the rounding of sines and cosines, which do not give exact zeros and ones
// at 90 degrees.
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
  // The parent scales (0, 0, 1) to (0, 0, 2), its quarter turn takes +z to +x, and its position
  // adds 10, giving (12, 0, 0).
  expectNear(child->position(), {12, 0, 0});
  expectNear(child->forward(), {1, 0, 0});
  child->setPosition({10, 4, 0});
  // The inverse way: (10, 4, 0) less the parent's position is (0, 4, 0), the turn about y leaves
  // it alone, and dividing by the scale of 2 gives (0, 2, 0).
  expectNear(child->localPosition(), {0, 2, 0});
}

TEST_F(TransformTest, CopiesUnderAParentKeepWorldPlacementOrTakeTheLayout) {
  Object* list = world.create("Character buttons");
  list->setLocalPosition({100, 50, 0});
  Object* templ = world.makeTemplateRoot("button");
  templ->setLocalPosition({5, 6, 0});
  // The given point is a world position, so the list's offset of (100, 50, 0) must not be added to
  // it.
  Object* kept = world.instantiate(*templ, Vec3(1, 2, 3), identityRotation(), list, true);
  expectNear(kept->position(), {1, 2, 3});
  // Here the template's local position is kept as it is and the parent's comes on top: 100 + 5 and
  // 50 + 6.
  Object* laidOut = world.instantiate(*templ, list, false);
  expectNear(laidOut->localPosition(), {5, 6, 0});
  expectNear(laidOut->position(), {105, 56, 0});
  EXPECT_EQ(list->children().size(), 2u);
}

TEST_F(TransformTest, EulerRoundTripAndYawOfAPureTurn) {
  // 270 has to come back as 270 and not as -90, although both describe the same turn.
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
  // Looking at its own position gives a direction of length zero, which cannot be normalised, so
  // the rotation must stay exactly as it was.
  o->lookAt(o->position());
  EXPECT_EQ(o->rotation(), before);
  // Straight up is parallel to the usual up axis, so the cross product that normally yields the
  // sideways axis is zero here and another axis has to step in.
  const Quat up = lookRotation({0, 1, 0});
  expectNear(up * kWorldForward, {0, 1, 0});
}

TEST_F(TransformTest, PlainAndGeneralNumberTexts) {
  EXPECT_EQ(formatPlain(10), "10");
  EXPECT_EQ(formatPlain(2.5), "2.5");
  // As a double, 0.1f is about 0.10000000149; the text must not show those extra digits.
  EXPECT_EQ(formatPlain(0.1f), "0.1");
  // The sign of a negative zero is dropped.
  EXPECT_EQ(formatPlain(-0.0), "0");
  EXPECT_EQ(formatGeneral(25), "25");
  EXPECT_EQ(formatGeneral(12.5), "12.5");
}

}  // namespace

// ---- kept world placements: after any change, every read equals walking the parents afresh,
// to the bit (the battle dumps depend on it).

void expectPlacedAsWalked(const Object& o, const std::string& change) {
  EXPECT_EQ(o.position(), walkedPosition(o)) << change << ": " << o.name();
  EXPECT_EQ(o.rotation(), walkedRotation(o)) << change << ": " << o.name();
  EXPECT_EQ(o.lossyScale(), walkedScale(o)) << change << ": " << o.name();
  EXPECT_EQ(o.localToWorld(), walkedMatrix(o)) << change << ": " << o.name();
  const Vec3 p{0.3f, -1.7f, 2.9f};
  EXPECT_EQ(o.transformPoint(p), Vec3(walkedMatrix(o) * Vec4(p, 1))) << change << ": " << o.name();
  EXPECT_EQ(o.inverseTransformPoint(p), Vec3(glm::inverse(walkedMatrix(o)) * Vec4(p, 1))) << change << ": " << o.name();
}

TEST_F(TransformTest, KeptWorldPlacementsFollowEveryChangeAboveThem) {
  // root, arm and hand form a chain of three, and other is a separate root that serves as a new
  // parent. A case may replace a pointer, as the copying one does with hand, to have the new
  // object checked.
  struct Tree {
    Object* root;
    Object* arm;
    Object* hand;
    Object* other;
  };
  const struct {
    const char* change;
    void (*apply)(World&, Tree&);
  } cases[] = {
      {"the root moves", [](World&, Tree& t) { t.root->setLocalPosition({4, 1, -2}); }},
      {"the root turns", [](World&, Tree& t) { t.root->setLocalRotation(fromEuler({10, 75, 0})); }},
      {"the root scales", [](World&, Tree& t) { t.root->setLocalScale({2, 0.5f, 3}); }},
      {"the middle moves in the world", [](World&, Tree& t) { t.arm->setPosition({-3, 2, 7}); }},
      {"the middle turns in the world", [](World&, Tree& t) { t.arm->setRotation(fromEuler({0, -30, 20})); }},
      {"the middle scales", [](World&, Tree& t) { t.arm->setLocalScale({1.5f, 1.5f, 1.5f}); }},
      {"the leaf looks at a point", [](World&, Tree& t) { t.hand->lookAt({9, 0, 9}); }},
      {"the middle goes under another, keeping its place", [](World&, Tree& t) { t.arm->setParent(t.other, true); }},
      {"the middle goes under another, keeping its values", [](World&, Tree& t) { t.arm->setParent(t.other, false); }},
      {"the middle goes to the top", [](World&, Tree& t) { t.arm->setParent(nullptr, true); }},
      {"the root goes under the other", [](World&, Tree& t) { t.root->setParent(t.other, false); }},
      {"the other moves after the middle went under it",
       [](World&, Tree& t) {
         // The hand is read between the two changes, so its placement under the new parent has
         // been worked out once before that parent moves. The later move then has to reach two
         // levels down.
         t.arm->setParent(t.other, false);
         (void)t.hand->position();
         t.other->setLocalPosition({0, -5, 1});
       }},
      {"the middle is removed", [](World& w, Tree& t) { w.destroy(t.arm); }},
      {"a copy of the middle", [](World& w, Tree& t) { t.hand = w.instantiate(*t.arm, t.other, true)->children()[0]; }},
  };
  for (const auto& c : cases) {
    Tree t{world.create("root"), nullptr, nullptr, world.create("other")};
    t.arm = world.create("arm", t.root);
    t.hand = world.create("hand", t.arm);
    t.root->setLocalPosition({1, 2, 3});
    // Turns combined with the uneven scale of the arm make the order of the products matter, so a
    // shortcut that combines them differently shows up.
    t.root->setLocalRotation(fromEuler({0, 40, 0}));
    t.arm->setLocalPosition({0.5f, 1, 0});
    t.arm->setLocalScale({1, 2, 1});
    t.hand->setLocalPosition({0, 0.7f, 0.2f});
    t.hand->setLocalRotation(fromEuler({15, 0, 5}));
    t.other->setLocalPosition({-6, 0, 2});
    t.other->setLocalRotation(fromEuler({0, 200, 0}));
    t.other->setLocalScale({0.5f, 0.5f, 0.5f});
    // Besides checking the start, this reads every placement once, so whatever the objects keep is
    // filled in before the change is applied.
    for (const Object* o : {t.root, t.arm, t.hand, t.other}) expectPlacedAsWalked(*o, "before");
    c.apply(world, t);
    for (const Object* o : {t.root, t.arm, t.hand, t.other}) expectPlacedAsWalked(*o, c.change);
    // The cases share one engine, so the tree is cleared before the next one is built.
    world.clearScene();
  }
}
