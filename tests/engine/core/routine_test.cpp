/*
 * Checks when routines and repeats run relative to frames. Waiter supplies the routines, and the
 * fixture advances the engine in steps of 1/60 s, so waiting times translate into exact frame
 * numbers. A started routine runs at once up to its first wait, then continues from within later
 * frames until it finishes or its component goes away.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/routine.h"

using namespace engine;

namespace {

struct Waiter : Component {
  std::vector<uint64_t> resumedAt;  // frame numbers
  double seconds = 1;
  // Loops without an end, so it stops only when its owner is removed or the scene is cleared. The
  // frame is recorded after each wait.
  Routine waitLoop() {
    for (;;) {
      co_await WaitSeconds{seconds};
      resumedAt.push_back(Time::frameCount());
    }
  }
  // The counter is held by reference across the wait, so the caller's variable has to outlive the
  // routine.
  Routine immediate(int& counter) {
    ++counter;  // runs inside startRoutine, before its first wait
    co_await NextFrame{};
    ++counter;
  }
};

struct RoutineTest : ::testing::Test {
  Engine engine;
  World& world = engine.world();
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(1.0 / 60);
  }
};

TEST_F(RoutineTest, StartingRunsUpToTheFirstWaitAtOnce) {
  auto* w = world.create("w")->add<Waiter>();
  int counter = 0;
  w->startRoutine(w->immediate(counter));
  EXPECT_EQ(counter, 1);
  frames(1);
  EXPECT_EQ(counter, 2);
  // The routine ran to its end, so nothing is left waiting.
  EXPECT_EQ(world.waitingRoutines(), 0u);
}

TEST_F(RoutineTest, WaitEndsOnTheFirstFrameThatReachesItsLength) {
  auto* w = world.create("w")->add<Waiter>();
  w->seconds = 1;
  w->startRoutine(w->waitLoop());
  // 130 frames hold two full seconds and ten frames more; the third wait would end at frame 180.
  frames(130);
  EXPECT_EQ(w->resumedAt, (std::vector<uint64_t>{60, 120})) << "sixty frames of 1/60 s make one second";
}

TEST_F(RoutineTest, ZeroWaitSuspendsUntilALaterFrameAndResumesOncePerFrame) {
  auto* w = world.create("w")->add<Waiter>();
  w->seconds = 0;
  w->startRoutine(w->waitLoop());
  // Even a wait of zero gives up control, which keeps the endless loop from running forever inside
  // startRoutine.
  EXPECT_TRUE(w->resumedAt.empty());
  frames(3);
  EXPECT_EQ(w->resumedAt, (std::vector<uint64_t>{1, 2, 3}));
}

TEST_F(RoutineTest, WaitsAndRepeatsStandStillAtTimeScaleZeroAndResume) {
  auto* w = world.create("w")->add<Waiter>();
  w->seconds = 0.5;
  w->startRoutine(w->waitLoop());
  int income = 0;
  // First call after one second, then one every five seconds.
  w->repeat(1, 5, [&] { ++income; });
  Time::setTimeScale(0);
  // Ten seconds' worth of steps, none of which count while the scale is zero.
  frames(600);
  EXPECT_TRUE(w->resumedAt.empty());
  EXPECT_EQ(income, 0);
  Time::setTimeScale(1);
  // One scaled second: the half-second waits end at 30 and 60 frames, and the first payment falls
  // due at 60.
  frames(60);
  EXPECT_EQ(w->resumedAt.size(), 2u);
  EXPECT_EQ(income, 1) << "first payment one second after the start";
  // The second payment is due 300 frames after the first, so 299 must not be enough and one more
  // must.
  frames(299);
  EXPECT_EQ(income, 1);
  frames(1);
  EXPECT_EQ(income, 2) << "then every five seconds";
}

TEST_F(RoutineTest, RemovalAndSceneClearEndRoutinesAndRepeats) {
  Object* o = world.create("w");
  auto* w = o->add<Waiter>();
  w->seconds = 0;
  w->startRoutine(w->waitLoop());
  int calls = 0;
  w->repeat(0, 0.1f, [&] { ++calls; });
  frames(1);
  EXPECT_EQ(world.waitingRoutines(), 1u);
  world.clearScene();
  // Ten frames are more than the 0.1 s between calls, which is six frames, so a surviving repeat
  // would raise the count above 1.
  frames(10);
  EXPECT_EQ(world.waitingRoutines(), 0u);
  EXPECT_EQ(calls, 1);
}

TEST_F(RoutineTest, EndOfFrameWaitResumesAfterTheFrameSteps) {
  struct Order : Component {
    std::vector<std::string>* log = nullptr;
    Routine atEnd() {
      co_await EndOfFrame{};
      log->push_back("end");
    }
    void lateUpdate() override { log->push_back("late"); }
  };
  std::vector<std::string> log;
  auto* o = world.create("o")->add<Order>();
  o->log = &log;
  // Lets the new component go through a whole frame first; the log is then emptied so that it
  // holds the entries of one frame.
  frames(1);
  log.clear();
  o->startRoutine(o->atEnd());
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"late", "end"}));
}

TEST_F(RoutineTest, ARoutineNeverStartedIsCancelledWithoutLeaking) {
  auto* w = world.create("w")->add<Waiter>();
  { Routine r = w->waitLoop(); }
  EXPECT_EQ(world.waitingRoutines(), 0u);
}

}  // namespace
