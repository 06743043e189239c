// The animator's state machine: normalised time, flags, triggers, transitions, time scale 0 and
// bad controllers.
#include <gtest/gtest.h>

#include "anim_test_support.h"
#include "engine/core/time.h"

namespace {

using anim_test::AnimFixture;
using anim_test::ErrorCapture;
using engine::Animator;

// Steps a headless engine at 60 frames per second and reads back the animator's state name and
// normalised time. Flags and triggers set between steps are stored at once, but the state changes
// only inside a step. The step that switches state leaves the new one at time 0, so frame counts
// often read as one step for the switch plus the frames that advance the clip. Except for the
// controller built from data, the tests share the walk, attack, cheer and die setup, and the suite
// at the end spoils it in one way per case.
class AnimatorTest : public AnimFixture {
 protected:
  Animator* unitAnimator() {
    Animator* a = makeUnit()->add<Animator>();
    anim_test::giveUnitController(*a);
    return a;
  }
};

TEST_F(AnimatorTest, StartsInTheEntryStateAtZeroBeforeAnyStep) {
  Animator* a = unitAnimator();
  EXPECT_EQ(a->currentStateName(), "walk");
  EXPECT_EQ(a->normalizedTime(), 0.0);
}

TEST_F(AnimatorTest, NormalisedTimeCountsLoopsInItsIntegerPart) {
  Animator* a = unitAnimator();  // walk: 0.5 s per cycle
  // 15 frames are 0.25 s, half of the 0.5 s cycle; the 60 after them add 1 s, two whole cycles,
  // giving 2.5.
  steps(15);
  EXPECT_NEAR(a->normalizedTime(), 0.5, 1e-6);
  steps(60);
  EXPECT_NEAR(a->normalizedTime(), 2.5, 1e-6);
  EXPECT_EQ(a->currentStateName(), "walk");
}

TEST_F(AnimatorTest, ANonLoopingStateStopsAtOne) {
  Animator* a = unitAnimator();
  a->setBool("Dead", true);
  steps(1);
  ASSERT_EQ(a->currentStateName(), "die");
  steps(120);  // twice the clip
  // Compared exactly, because the time is held at 1 and not left to run on to about 2.
  EXPECT_EQ(a->normalizedTime(), 1.0);
}

TEST_F(AnimatorTest, AFlagReadsBackAtOnceAndSwitchesStateAtTheNextStep) {
  Animator* a = unitAnimator();
  steps(10);
  a->setBool("Attacking", true);
  EXPECT_TRUE(a->getBool("Attacking"));
  EXPECT_EQ(a->currentStateName(), "walk");  // transitions wait for the animation step

  // This step is spent on the switch and adds no time to attack, so the 30 frames that follow land
  // on 0.5 of its 1 s clip.
  steps(1);
  EXPECT_EQ(a->currentStateName(), "attack");
  EXPECT_EQ(a->normalizedTime(), 0.0);  // a new state starts from 0
  steps(30);
  EXPECT_NEAR(a->normalizedTime(), 0.5, 1e-6);

  a->setBool("Attacking", false);
  EXPECT_FALSE(a->getBool("Attacking"));
  steps(1);
  EXPECT_EQ(a->currentStateName(), "walk");
  EXPECT_EQ(a->normalizedTime(), 0.0);
}

TEST_F(AnimatorTest, ALoopingStateLoopsWhileItsFlagHolds) {
  Animator* a = unitAnimator();
  a->setBool("Attacking", true);
  steps(1 + 150);  // the switch, then 2.5 attack cycles
  EXPECT_EQ(a->currentStateName(), "attack");
  EXPECT_NEAR(a->normalizedTime(), 2.5, 1e-6);
}

TEST_F(AnimatorTest, EverythingStandsStillAtTimeScaleZero) {
  Animator* a = unitAnimator();
  steps(12);
  const double before = a->normalizedTime();
  engine::Time::setTimeScale(0);
  a->setBool("Attacking", true);
  steps(30);
  EXPECT_EQ(a->normalizedTime(), before);
  EXPECT_EQ(a->currentStateName(), "walk");

  engine::Time::setTimeScale(1);
  // The flag set during the pause was kept, so the first step with time running again takes the
  // transition.
  steps(1);
  EXPECT_EQ(a->currentStateName(), "attack");
}

TEST_F(AnimatorTest, ATriggerFiresOneTransitionAndIsUsedUp) {
  Animator* a = unitAnimator();
  a->setTrigger("cheer");
  EXPECT_TRUE(a->getBool("cheer"));
  steps(1);
  EXPECT_EQ(a->currentStateName(), "cheer");
  EXPECT_FALSE(a->getBool("cheer"));
  // cheer does not loop and leads back to walk once played out (0.25 s).
  steps(14);
  EXPECT_EQ(a->currentStateName(), "cheer");
  // cheer lasts 15 frames. After 14 it stands at about 0.93 and may not leave yet; two more cover
  // both the frame that completes it and the return to walk.
  steps(2);
  EXPECT_EQ(a->currentStateName(), "walk");
}

TEST_F(AnimatorTest, ATriggerWaitsUntilAStateUsesIt) {
  Animator* a = unitAnimator();
  a->setBool("Attacking", true);
  steps(1);
  a->setTrigger("cheer");  // attack has no transition on it
  steps(5);
  EXPECT_EQ(a->currentStateName(), "attack");
  EXPECT_TRUE(a->getBool("cheer"));
  // With the flag cleared, walk's own transition to attack cannot apply on arrival, which leaves
  // the waiting trigger as the one way out.
  a->setBool("Attacking", false);
  steps(2);  // attack -> walk, then walk -> cheer
  EXPECT_EQ(a->currentStateName(), "cheer");
}

TEST_F(AnimatorTest, AnAnyStateTransitionDoesNotRestartItsTarget) {
  Animator* a = unitAnimator();
  a->setBool("Attacking", true);
  steps(5);
  a->setBool("Dead", true);
  steps(1);
  ASSERT_EQ(a->currentStateName(), "die");
  // "Dead" is still true on each of these frames. If the "any" transition could enter die from
  // die, the time would keep falling back to 0 and never reach 0.5.
  steps(30);
  EXPECT_NEAR(a->normalizedTime(), 0.5, 1e-6);
}

TEST_F(AnimatorTest, MissingParametersAreHarmless) {
  // Installed before the animator exists, so errors logged during its setup would count too. Only
  // error lines are collected.
  ErrorCapture log;
  Animator* a = unitAnimator();
  a->setBool("Spawning", true);
  a->setTrigger("start");
  EXPECT_FALSE(a->getBool("Spawning"));
  EXPECT_FALSE(a->hasParameter("Spawning"));
  EXPECT_TRUE(a->hasParameter("Attacking"));
  steps(3);
  EXPECT_EQ(a->currentStateName(), "walk");
  EXPECT_TRUE(log.errors.empty()) << log.joined();
}

TEST_F(AnimatorTest, SwitchedOffOrHiddenAnimatorsStandStill) {
  Animator* off = unitAnimator();
  Animator* hidden = unitAnimator();
  off->setEnabled(false);
  hidden->object().setShown(false);
  steps(10);
  EXPECT_EQ(off->normalizedTime(), 0.0);
  EXPECT_EQ(hidden->normalizedTime(), 0.0);
  off->setEnabled(true);
  // Time spent switched off is not caught up: 15 frames give 0.5, whereas counting the 10 missed
  // ones would give about 0.83.
  steps(15);
  EXPECT_NEAR(off->normalizedTime(), 0.5, 1e-6);
}

TEST_F(AnimatorTest, CopiesOfATemplateAnimateAndTheTemplateDoesNot) {
  engine::World& w = engine_.world();
  engine::Object* tmpl = w.makeTemplateRoot("soldier");
  Animator* original = tmpl->add<Animator>();
  anim_test::giveUnitController(*original);
  original->setBool("Attacking", true);

  engine::Object* copy = w.instantiate(*tmpl, {0, 0, 0}, engine::identityRotation());
  Animator* a = copy->get<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->getBool("Attacking"));  // flags travel with the copy
  // One step switches the copy from walk to attack on the copied flag, then 30 frames bring it to
  // 0.5.
  steps(31);
  EXPECT_EQ(a->currentStateName(), "attack");
  EXPECT_NEAR(a->normalizedTime(), 0.5, 1e-6);
  EXPECT_EQ(original->normalizedTime(), 0.0);
}

TEST_F(AnimatorTest, ARemovedAnimatorLeavesTheStepAlone) {
  Animator* a = unitAnimator();
  Animator* other = unitAnimator();
  steps(2);
  engine_.world().destroy(&a->object());
  // With the 2 frames before the removal this makes 15, so the survivor must not have skipped or
  // repeated a frame.
  steps(13);
  EXPECT_NEAR(other->normalizedTime(), 0.5, 1e-6);
}

// Scene files reach the controller through the registered fields and operations.
TEST_F(AnimatorTest, AControllerWrittenInDataRuns) {
  using engine::Value;
  auto record = [](std::initializer_list<std::pair<const char*, Value>> members) {
    Value v = Value::object();
    for (const auto& [k, m] : members) v.set(k, m);
    return v;
  };
  Animator* a = makeUnit()->add<Animator>();
  const engine::ComponentType* type = a->type();
  ASSERT_NE(type, nullptr);
  // "hidden" leaves out clipLength and loop, and the transition leaves out its flag, so this also
  // relies on the defaults of omitted members being valid.
  const std::pair<const char*, Value> fields[] = {
      {"parameters", Value::array({record({{"name", "start"}, {"type", "trigger"}})})},
      {"states", Value::array({record({{"name", "hidden"}, {"pose", "none"}}),
                               record({{"name", "shown"}, {"clipLength", 0.5}, {"loop", false}, {"pose", "idle"}})})},
      {"transitions", Value::array({record({{"from", "hidden"}, {"to", "shown"}, {"trigger", "start"}})})},
      {"entry", "hidden"}};
  for (const auto& [name, value] : fields) {
    // A fresh context for each field keeps a reported error tied to the field that caused it.
    engine::DecodeContext ctx;
    ASSERT_NE(type->field(name), nullptr) << name;
    ASSERT_TRUE(type->field(name)->decode(type->self(a), value, ctx)) << name << ": " << ctx.error;
  }
  std::string error;
  ASSERT_TRUE(type->op("setTrigger")->invoke(*a, {Value("start")}, error)) << error;
  // One step for the trigger, 30 frames for the 0.5 s clip, and the rest show that the decoded
  // loop value of false holds the time at 1.
  steps(40);
  EXPECT_EQ(a->currentStateName(), "shown");
  EXPECT_EQ(a->normalizedTime(), 1.0);
}

// One fault: its label, which also becomes the test name, and the edit that puts it into a working
// controller. The edit is a plain function pointer, so its lambda cannot capture anything.
struct BadController {
  const char* what;
  void (*spoil)(Animator&);
  const char* logged;  // a phrase the error must contain
};

class BadControllerTest : public AnimFixture, public ::testing::WithParamInterface<BadController> {};

TEST_P(BadControllerTest, LogsAClearErrorAndKeepsRunning) {
  ErrorCapture log;
  Animator* a = makeUnit()->add<Animator>();
  anim_test::giveUnitController(*a);
  GetParam().spoil(*a);
  steps(5);
  // Raising both flags makes the transitions to attack and die apply, so faulty ones are exercised
  // and not merely loaded.
  a->setBool("Attacking", true);
  a->setBool("Dead", true);
  steps(5);
  ASSERT_FALSE(log.errors.empty());
  EXPECT_NE(log.joined().find(GetParam().logged), std::string::npos) << log.joined();
  EXPECT_NE(log.joined().find("'Unit'"), std::string::npos) << "names the object: " << log.joined();
  // Ten steps have run by now, so an error repeated each frame, or a second one following from the
  // same fault, fails here.
  EXPECT_EQ(log.errors.size(), 1u) << "one error per fault, once: " << log.joined();
}

// The indices follow the order in giveUnitController: states 0 and 1 are walk and attack;
// transitions 0, 1, 2 and 4 are walk to attack, attack to walk, walk to cheer and any to die.
// Reordering those lists changes which fault a case creates.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadControllerTest,
    ::testing::Values(
        BadController{"no states",
                      [](Animator& a) {
                        a.states.clear();
                        // Transitions left behind would name states that are gone and blur the
                        // single fault under test.
                        a.transitions.clear();
                      },
                      "no states"},
        BadController{"unknown pose", [](Animator& a) { a.states[0].pose = "dance"; }, "unknown pose 'dance'"},
        BadController{"zero clip", [](Animator& a) { a.states[1].clipLength = 0; }, "clip length"},
        BadController{"unknown target", [](Animator& a) { a.transitions[0].to = "fly"; }, "unknown state 'fly'"},
        BadController{"unknown source", [](Animator& a) { a.transitions[1].from = "swim"; }, "unknown state 'swim'"},
        BadController{"unknown flag", [](Animator& a) { a.transitions[0].whenBool = "Running"; },
                      "unknown parameter 'Running'"},
        BadController{"bool as trigger", [](Animator& a) { a.transitions[2].trigger = "Dead"; }, "as a trigger"},
        BadController{"any without condition", [](Animator& a) { a.transitions[4].whenBool.clear(); },
                      "needs a flag or a trigger"},
        BadController{"unknown entry", [](Animator& a) { a.entry = "sleep"; }, "entry state 'sleep'"},
        BadController{"duplicate state",
                      [](Animator& a) {
                        // Appended so that the existing indices stay put, and valid apart from its
                        // name, so the duplicate is the only fault.
                        a.states.push_back({"walk", 1, true, "idle"});
                      },
                      "listed twice"},
        BadController{"unknown parameter type",
                      [](Animator& a) {
                        a.parameters.push_back({"Speed", "float"});
                      },
                      "unknown type 'float'"}),
    [](const auto& param) {
      // Test names may hold only letters, digits and underscores, so "no states" becomes
      // "no_states". Labels must stay distinct after this.
      std::string name = param.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

}  // namespace
