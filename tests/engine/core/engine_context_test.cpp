// Each engine is a whole game of its own: handles, class-wide values, systems and services
// belong to one engine, and the facades answer for the engine running the calling code.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/class_wide.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

using namespace engine;

namespace {

// Notes whether its target could be resolved at the moment created() ran. The optional tells "ran
// and found nothing" from "never ran".
struct Holder : Component {
  ObjectRef target;
  Ref<Holder> other;
  std::optional<bool> sawTargetWhenCreated;
  void created() override { sawTargetWhenCreated = target.get() != nullptr; }
  static void describe(Fields<Holder>& f) { f.field("target", &Holder::target).field("other", &Holder::other); }
};

// The members are static, yet each engine sees its own values: what is written in braces here is
// the value an engine starts from.
struct Purse : Component {
  static inline ClassWide<int> gold{500};
  static inline ClassWide<bool> lost{false};
  static inline ClassWide<ObjectRef> marker{ObjectRef{}};
  // The order of these calls is the order of classValues, where a test below expects gold at index
  // 0.
  static void describe(Fields<Purse>& f) {
    f.classValue("gold", &Purse::gold).classValue("lost", &Purse::lost).classValue("marker", &Purse::marker);
  }
};

struct Counter : System {
  int frames = 0;
  void runPhase(FramePhase phase, Engine&) override {
    // A step runs several phases. Counting a single one makes `frames` the number of steps.
    if (phase == FramePhase::Input) ++frames;
  }
};

struct Service {
  std::string name;
};

TEST(EngineContext, AHandleResolvesOnlyInItsOwnEngine) {
  Engine first;
  Object* a = first.world().create("a");
  Holder* holder = a->add<Holder>();
  const ObjectRef ref(a);
  const Ref<Holder> component(holder);

  Engine second;  // made last: the current one outside any scope
  Object* b = second.world().create("b");
  // With equal ids, nothing but the engine can tell the two objects apart, which gives the empty
  // reads below their meaning.
  ASSERT_EQ(a->id(), b->id()) << "the same slot and generation in both worlds";
  EXPECT_EQ(ref.get(), nullptr) << "read from code of the other engine";
  EXPECT_EQ(component.get(), nullptr);
  EXPECT_NE(ObjectRef(b).get(), nullptr);
  {
    Engine::Scope scope(first);
    EXPECT_EQ(ref.get(), a);
    EXPECT_EQ(component.get(), holder);
    EXPECT_EQ(ObjectRef(b).get(), nullptr);
    {
      // Scopes nest: the inner one hides `first`, and its end must bring back `first` rather than
      // the engine made last.
      Engine::Scope inner(second);
      EXPECT_EQ(ref.get(), nullptr);
    }
    EXPECT_EQ(ref.get(), a) << "a scope gives the previous engine back";
  }
  EXPECT_EQ(ref.get(), nullptr);
}

TEST(EngineContext, AHandleOfAGoneEngineReadsEmptyInANewOneAtTheSameAddress) {
  // Building both engines in one buffer forces the same address, and the first object of each gets
  // the same id. A handle that compared just address and id would wrongly find `y`, so it has to
  // know the engine by something more. Placement new also means the destructors must be called by
  // hand.
  alignas(Engine) unsigned char place[sizeof(Engine)];
  auto* old = new (place) Engine;
  const ObjectRef ref(old->world().create("x"));
  old->~Engine();
  auto* fresh = new (place) Engine;
  Object* y = fresh->world().create("y");
  ASSERT_EQ(ref.id(), y->id());
  EXPECT_EQ(ref.get(), nullptr);
  fresh->~Engine();
}

TEST(EngineContext, CopiesMadeFromOutsideRunTheirCodeInTheirOwnEngine) {
  registry().add<Holder>("Holder");
  Engine first;
  Object* target = first.world().create("target");
  Object* original = first.world().create("original");
  // Hidden, so that created() has not run when the target is set and copied. It runs in the copy's
  // setShown(true), called while `second` is current. If the world did not switch to its own
  // engine for that, the target would read empty and the flag would be false.
  original->setShown(false);
  original->add<Holder>()->target = target;
  Engine second;  // current from here on
  Object* copy = first.world().instantiate(*original, nullptr, false);
  copy->setShown(true);
  EXPECT_EQ(copy->get<Holder>()->sawTargetWhenCreated, std::optional<bool>(true))
      << "the created moment ran in the copy's engine";
}

TEST(EngineContext, ClassWideValuesBelongToTheRunningEngineAndSurviveSceneLoads) {
  registry().add<Purse>("Purse");
  Engine first;
  // 500 - 120 = 380, the value expected both after the scene is cleared and again once `second`
  // has changed its own gold.
  Purse::gold -= 120;
  Purse::lost = true;
  Object* mark = first.world().create("mark");
  Purse::marker = mark;
  first.world().clearScene();  // a scene load: the value stays, the handle now reads empty
  EXPECT_EQ(Purse::gold, 380);
  EXPECT_TRUE(Purse::lost);
  EXPECT_FALSE(Purse::marker);

  Engine second;
  EXPECT_EQ(Purse::gold, 500) << "a new game starts from the declared value";
  EXPECT_FALSE(Purse::lost);
  Purse::gold += 5;
  // From here class-wide reads go to `first` again. The 5 added above stayed in `second`.
  Engine::Scope scope(first);
  EXPECT_EQ(Purse::gold, 380);
  const ComponentType* type = registry().find("Purse");
  ASSERT_EQ(type->classValues.size(), 3u);
  EXPECT_EQ(type->classValues[0].name, "Purse.gold");
  EXPECT_EQ(type->classValues[0].encode(), Value(380)) << "dumps read the running engine's copy";
}

TEST(EngineContext, ClassWideReadsAndWritesAsAPlainStatic) {
  Engine game;
  Purse::gold = 10;
  ++Purse::gold;
  // The postfix form returns the old value, 11, and leaves 12. Then 12 + 8 - 2 - 1 gives the 17
  // checked below.
  EXPECT_EQ(Purse::gold++, 11);
  Purse::gold += 8;
  Purse::gold -= 2;
  --Purse::gold;
  EXPECT_EQ(Purse::gold, 17);
  EXPECT_TRUE(Purse::gold > 16 && Purse::gold <= 17 && Purse::gold != 3);
  const int& read = Purse::gold;
  EXPECT_EQ(read, 17);
  // std::max takes one type for both arguments, so the wrapper has to be cast to int first.
  EXPECT_EQ(std::max(static_cast<int>(Purse::gold), 20), 20);
  EXPECT_TRUE(!Purse::lost);

  Object* mark = game.world().create("mark");
  Purse::marker = mark;
  EXPECT_TRUE(Purse::marker);
  // A class-wide handle passes get(), -> and * on to the object, so code can use it like a plain
  // ObjectRef.
  EXPECT_EQ(Purse::marker.get(), mark);
  EXPECT_EQ(Purse::marker->name(), "mark");
  EXPECT_EQ(&*Purse::marker, mark);
  EXPECT_TRUE(Purse::marker == ObjectRef(mark));
  Purse::marker = nullptr;
  EXPECT_EQ(Purse::marker.get(), nullptr);
}

// Covers both kinds of ownership. A borrowed system may outlive the engine or go before it, and
// neither order may leave a dangling pointer. Lookup by type returns the latest match, and asking
// for the base class System matches as well.
TEST(EngineContext, SystemsAreFoundByTypeAndOwnedOnesGoWithTheirEngine) {
  auto borrowed = std::make_unique<Counter>();
  {
    Engine game;
    EXPECT_EQ(game.system<Counter>(), nullptr);
    game.addSystem(borrowed.get());
    EXPECT_EQ(game.system<Counter>(), borrowed.get());
    Counter& owned = game.emplaceSystem<Counter>();
    EXPECT_EQ(game.system<Counter>(), &owned) << "the one added last";
    EXPECT_EQ(game.system<System>(), &owned);
    game.step(0.1);
    EXPECT_EQ(owned.frames, 1);
    EXPECT_EQ(borrowed->frames, 1);
    // With the newer one gone, the lookup falls back to the borrowed system, still registered from
    // before.
    game.removeSystem(&owned);
    EXPECT_EQ(game.system<Counter>(), borrowed.get());
  }
  borrowed.reset();  // the engine went first: nothing left to leave

  Engine game;
  {
    Counter gone;
    // `gone` is destroyed at the brace below, while the engine lives on. Its destruction has to
    // take it off the engine's list, or the next step would call into a dead object.
    game.addSystem(&gone);
  }
  EXPECT_EQ(game.system<Counter>(), nullptr) << "a destroyed system leaves its engine";
  game.step(0.1);
}

TEST(EngineContext, ServicesAreOneAPerTypeAndPerEngine) {
  Engine first;
  Service borrowed{"borrowed"};
  // The service lives on the stack, so the engine must hold it without taking ownership.
  first.setService(&borrowed);
  EXPECT_EQ(first.service<Service>(), &borrowed);
  Engine second;
  EXPECT_EQ(second.service<Service>(), nullptr);
  Service& made = second.serviceOr<Service>([] { return std::make_unique<Service>(Service{"made"}); });
  EXPECT_EQ(made.name, "made");
  // This maker would give a service with no name. Getting the address of `made` back shows that
  // serviceOr calls its maker only when the engine has no such service yet.
  EXPECT_EQ(&second.serviceOr<Service>([] { return std::make_unique<Service>(); }), &made) << "made once";
  first.setService<Service>(nullptr);
  EXPECT_EQ(first.service<Service>(), nullptr);
}

TEST(EngineContext, FacadesAnswerForTheEngineRunningTheCode) {
  Engine first;
  Engine second;
  // One step of 0.5 against two of 0.25 leaves both clocks at the same time, so the frame count is
  // what tells the engines apart.
  first.step(0.5);
  second.step(0.25);
  second.step(0.25);
  EXPECT_EQ(Time::frameCount(), 2u) << "outside any step: the engine made last";
  Engine::Scope scope(first);
  EXPECT_EQ(Time::frameCount(), 1u);
  EXPECT_DOUBLE_EQ(Time::time(), 0.5);
  EXPECT_EQ(&World::current(), &first.world());
  EXPECT_EQ(&first.world().engine(), &first);
}

TEST(EngineContext, TheEngineMadeOverAGoneOneBecomesCurrentAgain) {
  Engine outer;
  { Engine inner; }
  EXPECT_EQ(Engine::currentOrNull(), &outer);
  auto a = std::make_unique<Engine>();
  auto b = std::make_unique<Engine>();
  // `b` is current and stays so. When it goes too, the engine before it is already gone, so the
  // choice must skip to `outer`, the newest one still alive.
  a.reset();  // not in the order they were made
  EXPECT_EQ(Engine::currentOrNull(), b.get());
  b.reset();
  EXPECT_EQ(Engine::currentOrNull(), &outer);
}

}  // namespace
