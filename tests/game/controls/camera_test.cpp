/*
 * Checks how the camera rig is confined, panned and turned. Each test sets public fields or
 * virtual axes, steps the headless engine and reads the resulting position, speed or preference.
 * The border tests place a rig outside its markers and expect one frame to bring it back. The
 * panning tests share a rig with wide bounds and follow its speed frame by frame, while the
 * turning tests watch the stored camera key along with the rotation.
 */
#include "controls_world.h"
#include "game/controls/camera_behaviors.h"
#include "game/controls/camera_border_restrict.h"
#include "game/controls/camrotate.h"
#include "game/core/preference_keys.h"

namespace {

using engine::Vec3;

class CameraTest : public controls_test::ControlsWorld {
 protected:
  engine::Object* marker(const std::string& name, Vec3 p) {
    engine::Object* o = world().create(name);
    o->setPosition(p);
    return o;
  }
};

// Each axis is limited on its own, so the last case corrects both at once: (-30, 40, 30) becomes
// (-10, 40, 5). The heights 7 and 40 pass through unchanged.
TEST_F(CameraTest, BorderHoldsXAndZBetweenTheMarkersAndNeverTheHeight) {
  engine::Object* rig = world().create("Rig");
  auto* border = rig->add<game::CameraBorderRestrict>();
  border->X1 = marker("X1", {-10, 0, 0});
  border->X2 = marker("X2", {10, 0, 0});
  border->Z1 = marker("Z1", {0, 0, -5});
  border->Z2 = marker("Z2", {0, 0, 5});
  const struct {
    Vec3 from, expected;
  } cases[] = {
      {{0, 7, 0}, {0, 7, 0}},       {{-12, 7, 3}, {-10, 7, 3}}, {{12, 7, 3}, {10, 7, 3}},
      {{3, 7, -9}, {3, 7, -5}},     {{3, 7, 9}, {3, 7, 5}},     {{-30, 40, 30}, {-10, 40, 5}},
  };
  for (const auto& c : cases) {
    rig->setPosition(c.from);
    steps();
    EXPECT_EQ(rig->position(), c.expected);
  }
}

TEST_F(CameraTest, BorderWithAMissingMarkerLeavesThatSideOpen) {
  engine::Object* rig = world().create("Rig");
  // Only the upper x limit is set. An x of -100 is below 10, and z has no marker on either side,
  // so nothing is corrected.
  rig->add<game::CameraBorderRestrict>()->X2 = marker("X2", {10, 0, 0});
  rig->setPosition({-100, 0, 100});
  steps();
  EXPECT_EQ(rig->position(), Vec3(-100, 0, 100));
}

class CameraBehaviorsTest : public CameraTest {
 protected:
  CameraBehaviorsTest() {
    rig_ = world().create("Rig");
    pan_ = rig_->add<game::CameraBehaviors>();
    // Left and top are the least x and z, right and bottom the greatest. At 100 units each way
    // they stay out of reach of the speed tests.
    pan_->BoundLeft = pan_->BoundTop = -100;
    pan_->BoundRight = pan_->BoundBottom = 100;
  }
  engine::Object* rig_ = nullptr;
  game::CameraBehaviors* pan_ = nullptr;
};

TEST_F(CameraBehaviorsTest, NeverMovesFasterThanMaxSpeedAFrame) {
  pan_->maxSpeed = 0.5f;
  // A breakSpeed of 1 reaches the wanted speed in the first frame, so the limit applies from the
  // start.
  pan_->breakSpeed = 1;
  engine::Input::mutableState().setVirtualAxis("Horizontal", 1);
  engine::Input::mutableState().setVirtualAxis("Vertical", -1);
  Vec3 last = rig_->position();
  for (int i = 0; i < 20; ++i) {
    steps();
    EXPECT_LE(std::abs(rig_->position().x - last.x), 0.5f + 1e-6f);
    EXPECT_LE(std::abs(rig_->position().z - last.z), 0.5f + 1e-6f);
    last = rig_->position();
  }
  // Twenty frames at the limit of 0.5 make exactly 10, which also shows that no frame moved less
  // than the limit allows.
  EXPECT_FLOAT_EQ(last.x, 10);
  EXPECT_FLOAT_EQ(last.z, -10);
  // The axes are set through a static accessor, so the test takes its pushes back when it is done.
  engine::Input::mutableState().setVirtualAxis("Horizontal", 0);
  engine::Input::mutableState().setVirtualAxis("Vertical", 0);
}

TEST_F(CameraBehaviorsTest, EasesTowardsTheWantedSpeedByBreakSpeedEachFrame) {
  pan_->breakSpeed = 0.25f;
  engine::Input::mutableState().setVirtualAxis("Horizontal", 1);
  steps();
  EXPECT_FLOAT_EQ(pan_->speedX, 0.25f);
  steps();
  // A quarter of the remaining gap is closed: 0.25 + (1 - 0.25) * 0.25 = 0.4375. The position is
  // the sum of both speeds, 0.25 + 0.4375 = 0.6875, so each frame updates the speed before it
  // moves.
  EXPECT_FLOAT_EQ(pan_->speedX, 0.4375f);
  EXPECT_FLOAT_EQ(rig_->position().x, 0.6875f);
  engine::Input::mutableState().setVirtualAxis("Horizontal", 0);
}

TEST_F(CameraBehaviorsTest, InversionMovesBackwardsAndSwapsTheBounds) {
  pan_->breakSpeed = 1;
  pan_->InvertX = pan_->InvertZ = true;
  pan_->BoundLeft = 3;    // now the greatest x
  pan_->BoundRight = -2;  // now the least
  pan_->BoundTop = 1;     // now the greatest z
  pan_->BoundBottom = -1;
  engine::Input::mutableState().setVirtualAxis("Horizontal", 1);
  engine::Input::mutableState().setVirtualAxis("Vertical", -1);
  rig_->setPosition({0, 5, 0});
  steps(10);
  // The push to +x ends at the least x, -2, and the push to -z ends at the greatest z, 1.
  EXPECT_EQ(rig_->position(), Vec3(-2, 5, 1));
  engine::Input::mutableState().setVirtualAxis("Horizontal", 0);
  engine::Input::mutableState().setVirtualAxis("Vertical", 0);
}

TEST_F(CameraTest, QuarterTurnsKeepTheCameraKeyOneWhileEven) {
  engine::Object* camera = mainCamera();
  auto* turn = world().create("Mobile")->add<game::camrotate>();
  steps();
  EXPECT_EQ(prefs().getInt(game::keys::camera), 1);
  const int expected[] = {0, 1, 0, 1};
  for (int turns = 1; turns <= 4; ++turns) {
    turn->camrotation();
    EXPECT_EQ(prefs().getInt(game::keys::camera), expected[turns - 1]) << turns << " turns";
  }
  turn->camrotation();
  // Five quarter turns are 450 degrees, which reads as 90.
  EXPECT_NEAR(engine::toEuler(camera->localRotation()).y, 90, 1e-3);
}

TEST_F(CameraTest, AQuarterTurnWithoutACameraChangesNothing) {
  auto* turn = world().create("Mobile")->add<game::camrotate>();
  steps();
  // The key stays at 1 instead of flipping to 0, so the stored value cannot get out of step with a
  // camera that never turned.
  turn->camrotation();
  EXPECT_EQ(prefs().getInt(game::keys::camera), 1);
}

}  // namespace
