/*
 * Exercises what a component type gains by describing itself to the registry: copying with
 * references redirected, decoding of fields from data, operations called by name, and listed
 * class-wide values. Army and its nested Troop declare their members in describe(), and the
 * fixture registers Army before each test. The tests then go through the registry's entries or
 * through instantiate, invokeOperation and Binding, and check the effect on the real members.
 */
#include <gtest/gtest.h>

#include "engine/core/binding.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"

using namespace engine;

namespace {

// Not a component, yet it describes its fields in the same way. This lets the registry reach the
// reference and the number inside each element of a vector of troops.
struct Troop {
  ObjectRef deployable;
  int cost = 0;
  static void describe(Fields<Troop>& f) { f.field("deployable", &Troop::deployable).field("cost", &Troop::cost); }
};

struct Army : Component {
  // Static, so one value serves all armies and outlives a test; a value written by one test is
  // still there for the next one in the same process.
  static inline ClassWide<int> gold{500};
  std::vector<Troop> troops;
  ObjectRef marker;  // a child of the army's own tree
  Ref<Army> self;
  float speed = 1;
  // Starts at -1, which none of the calls below pass, so a call that went through is recognisable.
  int lastChosen = -1;
  std::string lastMode;
  void choose(int index) { lastChosen = index; }
  void mode(std::string m) { lastMode = std::move(m); }
  static void describe(Fields<Army>& f) {
    f.field("troops", &Army::troops).field("marker", &Army::marker).field("self", &Army::self).field("speed", &Army::speed);
    f.op("choose", &Army::choose).op("mode", &Army::mode);
    f.classValue("gold", &Army::gold);
  }
};

struct RegistryTest : ::testing::Test {
  Engine engine;
  World& world = engine.world();
  void SetUp() override { registry().add<Army>("Army"); }
};

TEST_F(RegistryTest, CopiesMoveReferencesIntoTheCopyAndKeepOutsideOnes) {
  Object* outside = world.create("Knight template");
  Object* t = world.makeTemplateRoot("army");
  Object* marker = world.create("marker", t);
  auto* army = t->add<Army>();
  army->marker = marker;
  army->self = army;
  // One troop points outside the template's tree and one at a child inside it. After the copy the
  // first must still name the same object, and the second must name the copy's own marker.
  army->troops = {{outside, 10}, {marker, 20}};
  army->speed = 3.5f;

  Object* copy = world.instantiate(*t, Vec3(0), identityRotation());
  auto* copied = copy->get<Army>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->marker.get(), copy->findChild("marker"));
  // A reference from a component to itself counts as inside the tree, so the copy refers to itself
  // and not to the template.
  EXPECT_EQ(copied->self.get(), copied);
  EXPECT_EQ(copied->troops[0].deployable.get(), outside);
  EXPECT_EQ(copied->troops[1].deployable.get(), copy->findChild("marker"));
  EXPECT_EQ(copied->troops[1].cost, 20);
  EXPECT_FLOAT_EQ(copied->speed, 3.5f);
}

TEST_F(RegistryTest, FieldsDecodeWithErrorsThatNameThePlace) {
  const ComponentType* type = registry().find("Army");
  ASSERT_NE(type, nullptr);
  Army a;
  DecodeContext ctx;
  // One array element with a wrong value inside. The error path is put together from the index and
  // the key, giving "[0].cost".
  Value troops = Value::array({Value::object()});
  troops[0].set("cost", "ten");
  EXPECT_FALSE(type->field("troops")->decode(&a, troops, ctx));
  EXPECT_EQ(ctx.error, "[0].cost: expected an integer, got string");
  ctx.error.clear();
  EXPECT_FALSE(type->field("speed")->decode(&a, Value("fast"), ctx));
  EXPECT_EQ(ctx.error, "expected a number, got string");
  // A whole number is accepted for a float field; 2 becomes 2.0.
  EXPECT_TRUE(type->field("speed")->decode(&a, Value(2), ctx));
  EXPECT_FLOAT_EQ(a.speed, 2.0f);
}

TEST_F(RegistryTest, OperationsAreCalledByNameWithCheckedArguments) {
  Object* o = world.create("Manager");
  auto* army = o->add<Army>();
  std::string error;
  EXPECT_TRUE(invokeOperation(*o, "Army", "choose", {Value(3)}, error)) << error;
  EXPECT_EQ(army->lastChosen, 3);
  // A direct call needs the full argument count. The calls after it fail for a wrong type, an
  // unknown operation and a component the object does not have.
  EXPECT_FALSE(invokeOperation(*o, "Army", "choose", {}, error));
  EXPECT_NE(error.find("expects 1 argument"), std::string::npos) << error;
  EXPECT_FALSE(invokeOperation(*o, "Army", "choose", {Value("x")}, error));
  EXPECT_FALSE(invokeOperation(*o, "Army", "fly", {}, error));
  EXPECT_FALSE(invokeOperation(*o, "Shop", "choose", {Value(1)}, error));
  Binding b{o, "Army", "mode", {Value("right")}};
  EXPECT_TRUE(b.invoke());
  EXPECT_EQ(army->lastMode, "right");
  // The binding stores no fixed arguments; the 2 passed to invoke() fills the operation's only
  // parameter.
  Binding dropdown{o, "Army", "choose", {}};
  EXPECT_TRUE(dropdown.invoke({Value(2)})) << "a drop-down passes its index";
  EXPECT_EQ(army->lastChosen, 2);
}

TEST_F(RegistryTest, ClassValuesAreListedByClassAndField) {
  const ComponentType* type = registry().find("Army");
  ASSERT_EQ(type->classValues.size(), 1u);
  EXPECT_EQ(type->classValues[0].name, "Army.gold");
  // Written after the entry was looked up, which shows that encode() reads the current value and
  // not one captured at registration.
  Army::gold = 600;
  EXPECT_EQ(type->classValues[0].encode(), Value(600));
}

}  // namespace
