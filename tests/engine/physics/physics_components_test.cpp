// The components as scenes and templates see them: registered names and fields, and copies.
#include <algorithm>

#include "engine/core/registry.h"
#include "physics_test_support.h"

namespace physics_test {
namespace {

// The registry lookups need the components registered, which the inherited SetUpTestSuite does
// before the first test.
class PhysicsComponents : public PhysicsTest {};

TEST_F(PhysicsComponents, AreRegisteredWithTheirFields) {
  struct Case {
    const char* type;
    std::vector<std::string> fields;
  } cases[] = {
      {"BoxCollider", {"center", "isTrigger", "size"}},
      {"SphereCollider", {"center", "isTrigger", "radius"}},
      {"CapsuleCollider", {"center", "isTrigger", "radius", "height", "direction"}},
      {"MeshCollider", {"center", "isTrigger", "shape"}},
      {"Rigidbody", {"mass", "drag", "angularDrag", "useGravity", "isKinematic"}},
  };
  for (const Case& c : cases) {
    const ComponentType* type = registry().find(c.type);
    ASSERT_NE(type, nullptr) << c.type;
    std::vector<std::string> names;
    for (const FieldDesc& f : type->fields) names.push_back(f.name);
    // The vectors compare element by element, so the order of the fields counts as well as their
    // names.
    EXPECT_EQ(names, c.fields) << c.type;
  }
}

TEST_F(PhysicsComponents, DecodedFieldsShapeTheCollider) {
  const ComponentType* type = registry().find("CapsuleCollider");
  ASSERT_NE(type, nullptr);
  std::unique_ptr<Component> made = registry().make(*type);
  DecodeContext ctx;
  Value fields = Value::object();
  fields.set("radius", 1.0);
  fields.set("height", 6.0);
  fields.set("direction", int64_t{0});
  fields.set("center", Value::array({0.0, 2.0, 0.0}));
  // The values are decoded into the component while made still owns it, so it joins the object
  // with them already set.
  for (size_t i = 0; i < fields.keys().size(); ++i)
    ASSERT_TRUE(type->field(fields.keys()[i])->decode(type->self(made.get()), fields.member(i), ctx)) << ctx.error;
  place("unit", {0, 0, 0})->addComponent(std::move(made));
  // The capsule reaches 3 to each side of x = 0, so a ray from -10 travels 7. The height therefore
  // includes the round ends: a further radius of 1 at each end would give 6.
  EXPECT_NEAR(cast({-10, 2, 0}, {1, 0, 0}).distance, 7, 1e-3f) << "lies along x, 6 long, 2 up";
}

TEST_F(PhysicsComponents, TemplateCopiesAreSimulatedWithTheTemplatesValues) {
  Object* crate = world().makeTemplateRoot("crate");
  crate->add<BoxCollider>()->size = {2, 2, 2};
  auto* body = crate->add<Rigidbody>();
  body->useGravity = false;
  body->mass = 4;
  frames(1);
  EXPECT_EQ(hitName({0, 10, 0}, {0, -1, 0}), "") << "templates are outside the world";

  Object* copy = world().instantiate(*crate, {0, 0, 0}, identityRotation());
  // No frame runs between instantiate and this ray, so the copy must be found at once.
  EXPECT_EQ(hitName({0, 10, 0}, {0, -1, 0}), "crate");
  EXPECT_NEAR(cast({0, 10, 0}, {0, -1, 0}).distance, 9, 1e-3f);
  copy->get<Rigidbody>()->addForce({40, 0, 0});
  frames(1);
  // A force of 40 on a mass of 4 gives 10 m/s per second, and one step of 1/60 s makes that about
  // 0.167 m/s.
  EXPECT_NEAR(copy->get<Rigidbody>()->velocity().x, 40.0f / 4 * kStep, 1e-4f);
}

}  // namespace
}  // namespace physics_test
