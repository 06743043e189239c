/*
 * Exercises the touch layer: camera arrows, the exclusive deploy and selection modes, and the
 * visibility of the battle buttons. The fixture enables the layer, builds the manager, camera and
 * buttons, and then adds the component and runs one frame. Tests call the button handlers directly
 * and read static mode flags, image colours and sprites. Arrow movement and button visibility take
 * effect in a frame, so those tests step the engine, while the mode switches show at once.
 */
#include "game/controls/mobile.h"

#include "controls_world.h"
#include "engine/core/time.h"
#include "game/controls/cam_controller.h"

namespace {

using engine::Vec3;
using game::MobileModes;

class MobileTest : public controls_test::ControlsWorld {
 protected:
  MobileTest() {
    // The switch must be on before the component is added, since a layer added with it off hides
    // itself. It is static, so the destructor turns it off again.
    game::Mobile::enabledOnThisDevice = true;
    game::CamController::movespeed = 6;  // 0.1 a frame
    camera_ = mainCamera({0, 10, 0});
    manager_ = world().create("Manager")->add<game::CharacterManager>();
    engine::Object* ui = canvas();
    buttons_ = world().create("Buttons", ui);
    buttons_->add<engine::ui::RectLayout>();
    deployButton_ = box(buttons_, "Deploy units button", {0, 0}, {50, 50});
    selectionButton_ = box(buttons_, "Switch selection mode button", {60, 0}, {50, 50});
    mobile_ = world().create("Mobile")->add<game::Mobile>();
    // These two names are what the selection button's sprite is later compared with.
    mobile_->moveUnits = "move units";
    mobile_->selectUnits = "select units";
    steps();
  }
  ~MobileTest() override { game::Mobile::enabledOnThisDevice = false; }

  static engine::Color colourOf(engine::Object* o) { return o->get<engine::ui::Image>()->color; }

  engine::Object* camera_ = nullptr;
  game::CharacterManager* manager_ = nullptr;
  engine::Object* buttons_ = nullptr;
  engine::Object* deployButton_ = nullptr;
  engine::Object* selectionButton_ = nullptr;
  game::Mobile* mobile_ = nullptr;
};

// One set of arrows held together, and the movement one frame should bring.
struct ArrowCase {
  std::vector<std::string> held;
  float right;  // expected movement along the camera's own right and up axes in one frame
  float up;
};

TEST_F(MobileTest, HeldArrowsMoveTheCameraAlongItsOwnAxesAndOppositesCancel) {
  // A pitched and turned camera has axes that differ from the world's, so moving along world axes
  // would fail the test.
  camera_->setRotation(engine::fromEuler({30, 45, 0}));
  const ArrowCase cases[] = {
      {{"right"}, 0.1f, 0},         {{"left"}, -0.1f, 0},          {{"up"}, 0, 0.1f},
      {{"down"}, 0, -0.1f},         {{"left", "up"}, -0.1f, 0.1f}, {{"left", "right"}, 0, 0},
      {{"up", "down", "left", "right"}, 0, 0},
  };
  for (const ArrowCase& c : cases) {
    const Vec3 before = camera_->position();
    for (const auto& d : c.held) mobile_->moveCameraButtonDown(d);
    steps();
    // Every arrow is let go after its single frame, so no case adds to the next.
    for (const auto& d : c.held) mobile_->moveCameraButtonUp(d);
    const Vec3 expected = before + camera_->right() * c.right + camera_->up() * c.up;
    // Cancelled arrows must leave the position exactly as it was, while real movement is allowed a
    // small rounding error.
    if (c.right == 0 && c.up == 0) {
      EXPECT_EQ(camera_->position(), before) << c.held.size() << " arrows held";
    } else {
      EXPECT_NEAR(glm::distance(camera_->position(), expected), 0.0f, 1e-4) << c.held.front();
    }
  }
}

TEST_F(MobileTest, OnlyTheFourDirectionTextsChangeAnArrow) {
  // The texts are matched whole: a capital letter or a trailing space is enough to be ignored.
  for (const char* other : {"Right", "", "forward", "left "}) mobile_->moveCameraButtonDown(other);
  EXPECT_FALSE(mobile_->moveRight || mobile_->moveLeft || mobile_->moveUp || mobile_->moveDown);
  mobile_->moveCameraButtonUp("down");  // a release whose press was never seen
  EXPECT_FALSE(mobile_->moveDown);
  mobile_->moveCameraButtonDown("up");
  mobile_->moveCameraButtonUp("sideways");
  // An unknown text on release leaves the held arrow alone.
  EXPECT_TRUE(mobile_->moveUp);
}

TEST_F(MobileTest, ThePausedBattleDoesNotMoveTheCamera) {
  engine::Time::setTimeScale(0);
  const Vec3 before = camera_->position();
  mobile_->moveCameraButtonDown("right");
  steps(3);
  // The time scale is static and goes back to 1 before the check, so a failing comparison cannot
  // leave it at zero.
  engine::Time::setTimeScale(1);
  EXPECT_EQ(camera_->position(), before);
}

TEST_F(MobileTest, DeployModeOnEndsSelectionModeAndSelectionModeEndsDeployMode) {
  // Entering selection mode switches deploy mode off through the touch layer.
  manager_->selectCharacters();
  // Deploy mode was on from the fixture, so this single call has to switch it off, stop the camera
  // and return the deploy button from red to white.
  EXPECT_TRUE(game::CharacterManager::selectionMode);
  EXPECT_FALSE(MobileModes::deployMode);
  EXPECT_FALSE(MobileModes::camEnabled);
  EXPECT_EQ(colourOf(deployButton_), (engine::Color{1, 1, 1, 1}));

  mobile_->toggleDeployMode();
  EXPECT_TRUE(MobileModes::deployMode);
  EXPECT_FALSE(game::CharacterManager::selectionMode);
  EXPECT_TRUE(MobileModes::camEnabled);
  EXPECT_EQ(colourOf(deployButton_), (engine::Color{1, 0, 0, 1}));
}

TEST_F(MobileTest, DeployModeOffKeepsSelectionModeOffAndEnablesTheCamera) {
  // The flag is turned off first so that the toggle has to turn it on. Deploy mode starts on, so
  // one toggle switches it off.
  MobileModes::camEnabled = false;
  mobile_->toggleDeployMode();
  EXPECT_FALSE(MobileModes::deployMode);
  EXPECT_FALSE(game::CharacterManager::selectionMode);
  EXPECT_TRUE(MobileModes::camEnabled);
  EXPECT_EQ(colourOf(deployButton_), (engine::Color{1, 1, 1, 1}));
}

TEST_F(MobileTest, SelectionModeButtonShowsThePictureOfTheNewMode) {
  mobile_->switchSelectionMode();
  EXPECT_TRUE(MobileModes::selectionModeMove);
  EXPECT_EQ(selectionButton_->get<engine::ui::Image>()->sprite, "move units");
  mobile_->switchSelectionMode();
  EXPECT_FALSE(MobileModes::selectionModeMove);
  EXPECT_EQ(selectionButton_->get<engine::ui::Image>()->sprite, "select units");
}

TEST_F(MobileTest, BattleButtonsShowOnlyWhileTheBattleRuns) {
  EXPECT_TRUE(buttons_->shownSelf());
  engine::Object* startPanel = world().create("Start panel");
  // The fixture leaves this pointer null, which counts as no menu. A menu that is shown hides the
  // buttons, and hiding the menu brings them back in the next frame.
  game::Manager::StartMenu = startPanel;
  steps();
  EXPECT_FALSE(buttons_->shownSelf());
  startPanel->setShown(false);
  steps();
  EXPECT_TRUE(buttons_->shownSelf());
  game::Manager::victory = true;
  steps();
  EXPECT_FALSE(buttons_->shownSelf());
  // Victory is withdrawn so that the defeat flag alone must keep the buttons hidden.
  game::Manager::victory = false;
  game::Manager::gameOver = true;
  steps();
  EXPECT_FALSE(buttons_->shownSelf());
}

// This test uses no fixture because the one above enables the layer.
TEST(MobileOnDesktop, AHiddenTouchLayerCountsAsAbsent) {
  engine::Engine engine;
  game::registerControlComponents();
  game::Mobile::enabledOnThisDevice = false;
  engine::Object* layer = engine.world().create("Mobile");
  layer->add<game::Mobile>();
  // No frame has run, so the layer hides itself while the component is being added. A search by
  // name then passes over it, as it does for a hidden object.
  EXPECT_FALSE(layer->shownSelf());
  EXPECT_EQ(engine.world().findByName("Mobile"), nullptr);
}

}  // namespace
