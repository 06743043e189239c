// Fixed steps in game time: how many a frame makes, and none at time scale 0.
#include "physics_test_support.h"

namespace physics_test {
namespace {

class PhysicsTime : public PhysicsTest {
 protected:
  // A falling body's speed counts the steps taken: 9.81 / 60 m/s each.
  Rigidbody* faller() {
    Object* o = place("faller", {0, 100, 0});
    return o->add<Rigidbody>();
  }
  // Holds only for a body that gravity alone has moved from rest. Both speeds are negative, so the
  // count is positive: -0.327 / -0.1635 is 2 steps.
  static double stepsOf(const Rigidbody& body) { return body.velocity().y / (kGravity * kStep); }
};

TEST_F(PhysicsTime, NothingMovesAtTimeScaleZero) {
  box("wall", {0, 0, 0});
  Object* flying = arrow("arrow", {-2, 0, 0}, {6, 0, 0});
  ContactLog* log = flying->add<ContactLog>();
  Rigidbody* body = faller();
  body->addForce({0, 1000, 0});
  engine.clock().timeScale = 0;
  // At time scale 1 these 60 frames would carry the arrow 6 m, right past the wall.
  frames(60);
  EXPECT_EQ(flying->position(), Vec3(-2, 0, 0));
  EXPECT_EQ(body->object().position(), Vec3(0, 100, 0));
  EXPECT_EQ(body->velocity(), Vec3(0, 0, 0)) << "the force waits for a step";
  flying->setPosition({0, 0, 0});  // into the wall, still frozen
  frames(5);
  EXPECT_TRUE(log->entered.empty());

  engine.clock().timeScale = 1;
  frames(1);
  EXPECT_EQ(log->entered, std::vector<std::string>{"wall"});
  // The force added before the freeze acts for one step, together with one step of gravity: 1000 /
  // 60 - 9.81 / 60 is about 16.5 m/s, with nothing gained from the 65 frozen frames.
  EXPECT_NEAR(body->velocity().y, 1000 * kStep + kGravity * kStep, 1e-3f);
}

TEST_F(PhysicsTime, FramesOfAnyLengthMakeOneStepPerFixedStepOfGameTime) {
  struct Case {
    double frame;
    int frames;
  } cases[] = {{1.0 / 120, 120}, {1.0 / 60, 60}, {1.0 / 30, 30}, {0.1, 10}, {1.0 / 45, 45}};
  // Each row lasts one second of game time, so 60 steps are due. A frame of 1/45 s holds 1.33
  // steps, so the remainder has to carry over; one of 0.1 s needs 6 steps at once, under the
  // default limit of 10.
  for (const Case& c : cases) {
    Rigidbody* body = faller();
    frames(c.frames, c.frame);
    EXPECT_NEAR(stepsOf(*body), 60, 1e-3) << "frames of " << c.frame << " s";
    world().destroy(&body->object());
  }
}

TEST_F(PhysicsTime, LongRunsOfFramesNeverSkipAStep) {
  Rigidbody* body = faller();
  body->useGravity = false;
  int stalled = 0;
  for (int i = 0; i < 3000; ++i) {
    body->addForce({0, 60, 0});  // +1 m/s at every step
    const float before = body->velocity().y;
    frames(1);
    // A frame without a step leaves the speed unchanged, a gain of 0 instead of 1.
    if (body->velocity().y - before < 0.5f) ++stalled;
  }
  EXPECT_EQ(stalled, 0);
}

TEST_F(PhysicsTime, ALongFrameIsCutAtMaxSubsteps) {
  physics.setMaxSubsteps(4);
  Rigidbody* body = faller();
  frames(1, 1.0);
  EXPECT_NEAR(stepsOf(*body), 4, 1e-3);
  frames(1);
  EXPECT_NEAR(stepsOf(*body), 5, 1e-3) << "the rest of the long frame was dropped, not caught up";
}

TEST_F(PhysicsTime, TheFixedStepIsSettable) {
  physics.setFixedStep(1.0 / 30);
  Rigidbody* body = faller();
  frames(60);
  EXPECT_NEAR(body->velocity().y, kGravity, 1e-3f) << "one second of gravity in 30 steps";
  // Speed is updated before position, so step n moves the body n * 9.81 / 900 m. The numbers 1 to
  // 30 add up to 465, which makes about 5.07 m down.
  EXPECT_NEAR(body->object().position().y, 100 + kGravity / 900.0f * 30 * 31 / 2, 1e-3f);

  ErrorLog errors;
  physics.setFixedStep(0);
  physics.setFixedStep(-1);
  physics.setMaxSubsteps(0);
  EXPECT_EQ(errors.lines.size(), 3u);
  // A refused call keeps the value already set, here 1/30, rather than going back to the default.
  EXPECT_EQ(physics.fixedStep(), 1.0 / 30);
  EXPECT_EQ(physics.maxSubsteps(), 10);
}

TEST(PhysicsSettingsCheck, UnusableSettingsFallBackToTheDefaults) {
  // The log must exist before the system, whose constructor reports the unusable settings.
  ErrorLog errors;
  Engine engine;
  PhysicsSettings settings;
  settings.fixedStep = 0;
  settings.maxSubsteps = -3;
  settings.broadphasePrediction = -1;
  PhysicsSystem physics(engine, settings);
  EXPECT_EQ(errors.lines.size(), 3u);
  EXPECT_EQ(physics.fixedStep(), PhysicsSettings{}.fixedStep);
  EXPECT_EQ(physics.maxSubsteps(), PhysicsSettings{}.maxSubsteps);
}

}  // namespace
}  // namespace physics_test
