/*
 * Checks the sign of the horizontal axis that a touch stick publishes for different values of the
 * stored camera key. A press on the stick passes through its response curve, and the correction
 * then keeps or negates the value. Both components sit on the same object and are stepped once
 * before any press.
 */
#include "game/controls/joystick_correction.h"

#include "controls_world.h"
#include "engine/touch/touch_joystick.h"
#include "game/controls/camrotate.h"
#include "game/core/preference_keys.h"

namespace {

// A 200 x 200 stick centred at (200, 200) with an ease-in curve.
class JoystickCorrectionTest : public controls_test::ControlsWorld {
 protected:
  JoystickCorrectionTest() {
    engine::Object* stick = box(canvas(), "Joystick", {100, 100}, {200, 200});
    stick->removeComponent(stick->get<engine::ui::Image>());
    joystick_ = stick->add<engine::TouchJoystick>();
    joystick_->responseCurve.points = {{0, 0}, {0.5f, 0.2f}, {1, 1}};
    stick->add<game::JoystickCorrection>();
    steps();
  }
  // The published axis is set back to zero so that a push does not remain after the test.
  ~JoystickCorrectionTest() override { engine::Input::mutableState().setVirtualAxis("Horizontal", 0); }

  static float horizontal() { return engine::Input::getAxis("Horizontal"); }

  engine::TouchJoystick* joystick_ = nullptr;
};

TEST_F(JoystickCorrectionTest, WithCameraZeroARightPushPublishesTheNegatedCurveValue) {
  prefs().setInt(game::keys::camera, 0);
  // The press is 50 right of the centre, half of the stick's reach of 100. The curve turns 0.5
  // into 0.2, and the key 0 negates it.
  press({250, 200});
  EXPECT_NEAR(horizontal(), -0.2f, 1e-5);
}

TEST_F(JoystickCorrectionTest, OnlyCameraOneKeepsTheSign) {
  for (const int camera : {1, 0, 2, -1}) {
    prefs().setInt(game::keys::camera, camera);
    press({150, 200});
    // A push to the left gives -0.2 before correction, so only key 1 leaves it negative.
    EXPECT_NEAR(horizontal(), camera == 1 ? -0.2f : 0.2f, 1e-5) << "camera " << camera;
    release();
  }
}

TEST_F(JoystickCorrectionTest, AnAbsentCameraKeyNegates) {
  press({300, 200});
  EXPECT_NEAR(horizontal(), -1.0f, 1e-5);
}

// The key is read on every drag: a quarter turn in the middle of a drag shows at the next one.
TEST_F(JoystickCorrectionTest, AQuarterTurnTakesEffectAtTheNextDrag) {
  mainCamera();
  auto* turn = world().create("Turn")->add<game::camrotate>();
  steps();
  press({300, 200});
  EXPECT_NEAR(horizontal(), 1.0f, 1e-5);
  turn->camrotation();
  // The turn has already changed the key, but the published value stands until the pointer moves
  // again.
  EXPECT_NEAR(horizontal(), 1.0f, 1e-5);
  pointTo({299, 200});
  EXPECT_LT(horizontal(), -0.9f);
}

}  // namespace
