// Each collider kind with its object's scale, rotation and its centre, seen through ray hits.
#include <functional>

#include "physics_test_support.h"

namespace physics_test {
namespace {

struct ShapeCase {
  const char* name;
  std::function<void(Object&)> build;  // adds the collider to an object at the origin
  Vec3 scale;
  Vec3 eulerDegrees;
  Vec3 rayOrigin;
  Vec3 rayDirection;
  float distance;  // expected; < 0 for a miss
  // Counts only for a hit: when a miss is expected the test returns before reading it.
  Vec3 normal;
};

class PhysicsColliderShapes : public PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(PhysicsColliderShapes, AreHitWhereTheirObjectPutsThem) {
  const ShapeCase& c = GetParam();
  Object* o = place("shape", {0, 0, 0});
  o->setLocalScale(c.scale);
  o->setRotation(fromEuler(c.eulerDegrees));
  c.build(*o);
  frames(1);
  const RaycastHit hit = cast(c.rayOrigin, c.rayDirection);
  if (c.distance < 0) {
    EXPECT_EQ(hit.object, nullptr);
    return;
  }
  // An ASSERT, since the distance and normal below mean nothing unless this object was hit.
  ASSERT_EQ(hit.object, o);
  EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
  EXPECT_NEAR(hit.normal.x, c.normal.x, 2e-3f);
  EXPECT_NEAR(hit.normal.y, c.normal.y, 2e-3f);
  EXPECT_NEAR(hit.normal.z, c.normal.z, 2e-3f);
}

// Each of these helpers returns a builder that copies its arguments, because the table is filled
// before a row reaches the test body that calls the builder.
auto boxOf(Vec3 size, Vec3 center = {0, 0, 0}) {
  return [=](Object& o) {
    auto* b = o.add<BoxCollider>();
    b->size = size;
    b->center = center;
  };
}
auto sphereOf(float radius, Vec3 center = {0, 0, 0}) {
  return [=](Object& o) {
    auto* s = o.add<SphereCollider>();
    s->radius = radius;
    s->center = center;
  };
}
auto capsuleOf(float radius, float height, int direction) {
  return [=](Object& o) {
    auto* c = o.add<CapsuleCollider>();
    c->radius = radius;
    c->height = height;
    c->direction = direction;
  };
}
auto meshOf(const char* shape) {
  return [=](Object& o) { o.add<MeshCollider>()->shape = shape; };
}

const Vec3 kDown{0, -1, 0};
const Vec3 kUp{0, 1, 0};
const Vec3 kAlongX{1, 0, 0};
const Vec3 kAlongZ{0, 0, 1};
const Vec3 kNoTurn{0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Kinds, PhysicsColliderShapes,
    ::testing::Values(
        ShapeCase{"box_scaled", boxOf({2, 1, 1}), {1, 3, 1}, kNoTurn, {0, 10, 0}, kDown, 8.5f, kUp},
        ShapeCase{"box_turned", boxOf({4, 1, 1}), {1, 1, 1}, {0, 90, 0}, {0, 0, -10}, kAlongZ, 8, {0, 0, -1}},
        ShapeCase{"box_centre_scales", boxOf({1, 1, 1}, {0, 1, 0}), {2, 2, 2}, kNoTurn, {0, 10, 0}, kDown, 7, kUp},
        ShapeCase{"box_negative_scale", boxOf({1, 1, 1}, {0, 1, 0}), {1, -1, 1}, kNoTurn, {0, -10, 0}, kUp, 8.5f,
                  kDown},
        ShapeCase{"sphere_takes_largest_scale", sphereOf(0.5f), {1, 4, 2}, kNoTurn, {-10, 0, 0}, kAlongX, 8,
                  {-1, 0, 0}},
        ShapeCase{"sphere_centre", sphereOf(1, {3, 0, 0}), {1, 1, 1}, {0, 90, 0}, {0, 10, -3}, kDown, 9, kUp},
        ShapeCase{"capsule_y_height_scales", capsuleOf(0.5f, 2, 1), {1, 3, 1}, kNoTurn, {0, 10, 0}, kDown, 7, kUp},
        ShapeCase{"capsule_x", capsuleOf(0.5f, 4, 0), {1, 1, 1}, kNoTurn, {-10, 0, 0}, kAlongX, 8, {-1, 0, 0}},
        ShapeCase{"capsule_z_radius_scales", capsuleOf(0.5f, 2, 2), {2, 1, 1}, kNoTurn, {0, 10, 0}, kDown, 9, kUp},
        ShapeCase{"capsule_shorter_than_wide_is_a_sphere", capsuleOf(1, 0.5f, 1), {1, 1, 1}, kNoTurn, {0, 10, 0},
                  kDown, 9, kUp},
        ShapeCase{"plane_inside", meshOf("plane"), {3, 1, 3}, kNoTurn, {14, 10, -14}, kDown, 10, kUp},
        ShapeCase{"plane_outside", meshOf("plane"), {3, 1, 3}, kNoTurn, {16, 10, 0}, kDown, -1, {}},
        ShapeCase{"plane_from_below", meshOf("plane"), {1, 1, 1}, kNoTurn, {0, -2, 0}, kUp, 2, kDown},
        ShapeCase{"plane_tilted", meshOf("plane"), {1, 1, 1}, {90, 0, 0}, {0, 0, -10}, kAlongZ, 10, {0, 0, -1}},
        ShapeCase{"mesh_box", meshOf("box"), {2, 2, 2}, kNoTurn, {0.5f, 10, 0.5f}, kDown, 9, kUp}),
    [](const ::testing::TestParamInfo<ShapeCase>& param) { return std::string(param.param.name); });

TEST_F(PhysicsTest, ScaleChangesReshapeAColliderAtTheNextStep) {
  Object* o = box("crate", {0, 0, 0});
  frames(1);
  ASSERT_NEAR(cast({0, 10, 0}, kDown).distance, 9.5f, 1e-3f);
  o->setLocalScale({1, 4, 1});
  frames(1);
  // Half of 1 * 4 is 2, so the top face is at y = 2 and the ray travels 8.
  EXPECT_NEAR(cast({0, 10, 0}, kDown).distance, 8, 1e-3f);
  // The scale of 4 still applies: the centre moves to y = -4 and the half height is 2, so the top
  // is at -2, 12 below the ray's start.
  o->get<BoxCollider>()->size = {1, 1, 1};
  o->get<BoxCollider>()->center = {0, -1, 0};
  frames(1);
  EXPECT_NEAR(cast({0, 10, 0}, kDown).distance, 12, 1e-3f);
}

// Unusable values leave the collider out with one error, however many frames pass.
struct BadCase {
  const char* name;
  std::function<void(Object&)> build;
  Vec3 scale;
};

class PhysicsBadColliders : public PhysicsTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(PhysicsBadColliders, AreLeftOutWithOneError) {
  const BadCase& c = GetParam();
  ErrorLog errors;
  Object* o = place("bad", {0, 0, 0});
  o->setLocalScale(c.scale);
  c.build(*o);
  // Several frames, so that an error repeated at each step would show in the count.
  frames(5);
  EXPECT_EQ(hitName({0, 10, 0}, kDown), "");
  EXPECT_EQ(errors.lines.size(), 1u);
  // EXPECT_EQ lets the test go on after a failure, so the first line is read only when there is
  // one.
  if (!errors.lines.empty()) {
    EXPECT_NE(errors.lines[0].find("'bad'"), std::string::npos) << errors.lines[0];
  }
}

// A negative size is refused here, while the negative scale of box_negative_scale above is
// accepted. The capsule direction 3 lies outside the 0, 1 and 2 that stand for x, y and z in the
// table above.
INSTANTIATE_TEST_SUITE_P(
    Values, PhysicsBadColliders,
    ::testing::Values(BadCase{"negative_size", boxOf({1, -1, 1}), {1, 1, 1}},
                      BadCase{"zero_scale", boxOf({1, 1, 1}), {1, 0, 1}},
                      BadCase{"nan_radius", sphereOf(std::nanf("")), {1, 1, 1}},
                      BadCase{"nan_centre", sphereOf(1, {std::nanf(""), 0, 0}), {1, 1, 1}},
                      BadCase{"capsule_axis", capsuleOf(0.5f, 2, 3), {1, 1, 1}},
                      BadCase{"unknown_mesh", meshOf("teapot"), {1, 1, 1}},
                      BadCase{"no_mesh", meshOf(""), {1, 1, 1}},
                      BadCase{"nan_scale", boxOf({1, 1, 1}), {1, std::nanf(""), 1}}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return std::string(param.param.name); });

TEST_F(PhysicsTest, AFixedColliderComesBackOnce) {
  ErrorLog errors;
  Object* o = box("crate", {0, 0, 0}, {1, -1, 1});
  frames(2);
  ASSERT_EQ(errors.lines.size(), 1u);
  // A usable size is enough to bring the collider back at the next step; the error count must stay
  // at the one logged for the negative size.
  o->get<BoxCollider>()->size = {1, 1, 1};
  frames(1);
  EXPECT_EQ(hitName({0, 10, 0}, kDown), "crate");
  EXPECT_EQ(errors.lines.size(), 1u);
}

}  // namespace
}  // namespace physics_test
