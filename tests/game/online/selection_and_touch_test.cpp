// The online battle's selection rectangle and touch controls.
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"
#include "game/controls/cam_controller.h"
#include "game/controls/mobile.h"
#include "game/core/settings_menu.h"
#include "game/online/box_select_units.h"
#include "game/online/game_ui.h"
#include "game/online/initialize_game.h"
#include "game/online/mobile_multiplayer.h"
#include "unit_world.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// The master client's player drags on a field seen straight from above.
class BoxSelection : public units_test::TwoDevices {
 protected:
  // Runs the base set-up first, then makes the master's device current, since what follows belongs
  // in its world. The selection component goes on the master's own castle and is initialised last,
  // once the interface has its box and canvas.
  void SetUp() override {
    TwoDevices::SetUp();
    on(master_);
    engine::World& w = master_.world();
    engine::Object* eye = w.create("Camera");
    eye->add<engine::Camera>()->isMain = true;
    eye->setPosition({0, 40, 0});
    // Looking exactly along the vertical would leave the camera's heading undefined; the tiny z
    // offset settles it while the view stays practically straight down.
    eye->lookAt({0, 0, 0.001f});
    camera_ = eye->get<engine::Camera>();
    engine::Object* canvas = w.create("Selection canvas");
    canvas->add<engine::ui::Canvas>();
    engine::Object* rectangle = w.create("Selection box", canvas);
    rectangle->add<engine::ui::RectLayout>();
    rectangle->add<engine::ui::Image>();
    auto* ui = w.create("Game UI")->add<game::GameUI>();
    ui->selectionBox = rectangle;
    ui->selectionCanvas = canvas;
    game::CastleMultiplayer* own = master_.castle(true);
    box_ = own->object().add<game::BoxSelectUnits>();
    box_->Initialize(*ui, *own);
  }
  // Turns a field position into the pixel a player would point at, so tests can state drags in
  // field coordinates. The depth is dropped.
  Vec2 screen(Vec3 world) {
    const Vec3 s = camera_->worldToScreenPoint(world);
    return {s.x, s.y};
  }
  // Press, move and release each get a frame of their own, so the selection sees a start, a drag
  // and an end. The pointer is queued before the press, so the drag begins at from and not where
  // the last one ended.
  void drag(Vec2 from, Vec2 to) {
    engine::InputState& in = master_.input.state();
    in.queuePointer(from);
    in.queueMouseButton(0, true);
    frames(1);
    in.queuePointer(to);
    frames(1);
    in.queueMouseButton(0, false);
    frames(1);
  }
  // Covers each unit in the master's world, the opponent's included, so no result of an earlier
  // drag can pass for a new one.
  void clearSelection() {
    for (game::Unit* u : master_.world().findAllComponents<game::Unit>()) u->selected = false;
  }

  engine::Camera* camera_ = nullptr;
  game::BoxSelectUnits* box_ = nullptr;
};

TEST_F(BoxSelection, SelectsTheOwnUnitsInsideWhicheverWayTheDragGoes) {
  EXPECT_EQ(box_->targetTag, "Master unit");
  EXPECT_FALSE(box_->box->object().shownSelf());
  // The drag covers -5 to 5 in x and z. The corner unit at (-4, -4) is just within it and the one
  // at x = 12 is out. The enemy at (1, 1) is well inside, so only its owner keeps it unselected.
  game::Unit* inside = deploy(true, {2, 0, 3});
  game::Unit* corner = deploy(true, {-4, 0, -4});
  game::Unit* outside = deploy(true, {12, 0, 0});
  game::Unit* enemy = deploy(false, {1, 0, 1});
  game::Unit* above = deploy(true, {0, 60, 0});  // behind the camera: it would project mirrored
  frames(2);
  const Vec2 a = screen({-5, 0, -5});
  const Vec2 b = screen({5, 0, 5});
  struct Case {
    const char* what;
    Vec2 from, to;
  };
  // a and b are opposite corners. The third case uses the other diagonal, so x and y must each be
  // put in order on their own: swapping the two points as a whole would not be enough.
  for (const Case& c : {Case{"one way", a, b}, Case{"the other way", b, a}, Case{"mirrored in y", {a.x, b.y}, {b.x, a.y}}}) {
    SCOPED_TRACE(c.what);
    clearSelection();
    drag(c.from, c.to);
    EXPECT_TRUE(inside->selected);
    EXPECT_TRUE(corner->selected);
    EXPECT_FALSE(outside->selected);
    EXPECT_FALSE(enemy->selected) << "the opponent's units are never selected";
    EXPECT_FALSE(above->selected);
    EXPECT_FALSE(box_->isSelecting);
    EXPECT_FALSE(box_->box->object().shownSelf());
  }
}

TEST_F(BoxSelection, TheRectangleShowsWhileDraggingAtTheDragsCentreAndSize) {
  engine::InputState& in = master_.input.state();
  in.queuePointer({100, 100});
  in.queueMouseButton(0, true);
  frames(1);
  in.queuePointer({300, 200});
  frames(1);
  EXPECT_TRUE(box_->isSelecting);
  EXPECT_TRUE(box_->box->object().shownSelf());
  // The centre is the middle of the two points: (100 + 300) / 2 = 200 and (100 + 200) / 2 = 150.
  EXPECT_EQ(box_->box->object().position().x, 200);
  EXPECT_EQ(box_->box->object().position().y, 150);
  // sizeDelta is in canvas units, so it is multiplied by the canvas scale to compare it with the
  // drag's 200 by 100 pixels.
  const float scale = box_->canvas->scaleFactor();
  EXPECT_NEAR(box_->boxTransform->sizeDelta.x * scale, 200, 1e-3);
  EXPECT_NEAR(box_->boxTransform->sizeDelta.y * scale, 100, 1e-3);
}

// At a low frame rate a quick tap lands its press and release in one frame; a release and a new
// press in one frame leave the button held.
TEST_F(BoxSelection, ATapWithinOneFrameLeavesNoRectangleButAPressAfterAReleaseDrags) {
  engine::InputState& in = master_.input.state();
  in.queuePointer({100, 100});
  // Both events are queued before the one frame runs. The button ends up released, so a selection
  // that looked only at the press would stay open with nothing left to close it.
  in.queueMouseButton(0, true);
  in.queueMouseButton(0, false);
  frames(1);
  EXPECT_FALSE(box_->isSelecting);
  EXPECT_FALSE(box_->box->object().shownSelf());

  in.queueMouseButton(0, true);
  frames(1);
  // The reverse order within one frame: the button ends up held, so the release must not cancel
  // the drag that the new press begins.
  in.queueMouseButton(0, false);
  in.queueMouseButton(0, true);
  in.queuePointer({300, 200});
  frames(1);
  EXPECT_TRUE(box_->isSelecting);
  EXPECT_TRUE(box_->box->object().shownSelf());
}

TEST_F(BoxSelection, InTouchMoveModeAPressStartsNoRectangleAndTheSelectionStays) {
  game::Unit* unit = deploy(true, {2, 0, 3});
  frames(2);
  unit->selected = true;
  // The object needs only its name here; the mode itself is a static flag and no touch component
  // is added.
  master_.world().create("Mobile multiplayer");
  game::MobileMultiplayer::selectionModeMove = true;
  // A short drag far from the unit at (2, 3): a rectangle drawn here would not contain it, so the
  // selection survives only if no selecting takes place.
  drag(screen({20, 0, 20}), screen({19, 0, 19}));
  EXPECT_FALSE(box_->box->object().shownSelf());
  EXPECT_TRUE(unit->selected);
  // The flag is static and outlives the fixture, so it is put back for the tests that follow.
  game::MobileMultiplayer::selectionModeMove = false;
}

// The touch layer on its own, in one engine.
class TouchControls : public ::testing::Test {
 protected:
  // Creates the objects under the names the touch component looks up, then adds the component,
  // fills in its text and sprites and runs a frame. The tests read its buttons without ever
  // setting them, so those objects must exist before that frame.
  TouchControls() {
    engine::registerCameraComponents();
    engine::registerUiComponents();
    game::registerOnlineComponents();
    game::Mobile::enabledOnThisDevice = true;
    engine::World& w = engine_.world();
    eye_ = w.create("Camera");
    eye_->add<engine::Camera>()->isMain = true;
    // The camera is tilted down by 30 degrees so that its own forward differs from the world's,
    // which lets a test tell the two apart.
    eye_->setRotation(engine::fromEuler({30, 0, 0}));
    ui_ = w.create("Game UI")->add<game::GameUI>();
    ui_->gamePanel = w.create("Game panel");
    w.create("Deploy units button")->add<engine::ui::Image>();
    w.create("Buttons");
    w.create("Switch selection mode button")->add<engine::ui::Image>();
    engine::Object* o = w.create("Mobile multiplayer");
    touch_ = o->add<game::MobileMultiplayer>();
    touch_->deployText = w.create("Deploy text")->add<engine::ui::Text>();
    touch_->moveUnits = "move";
    touch_->selectUnits = "select";
    engine_.step(1.0 / 60);
  }
  engine::Engine engine_;
  engine::Object* eye_ = nullptr;
  game::GameUI* ui_ = nullptr;
  game::MobileMultiplayer* touch_ = nullptr;
};

TEST_F(TouchControls, CameraButtonsMoveAlongTheCamerasOwnAxesAndOppositesCancel) {
  // 60 frames of 1/60 second make one second, so at speed 6 the distance moved equals the
  // localStep of the row.
  game::CamController::movespeed = 6;
  struct Case {
    std::vector<std::string> held;
    Vec3 localStep;  // along right, up, forward of the camera, per second
  };
  // "up" moves along the camera's forward axis, not upward. Left and right held together add up to
  // zero, and a direction that is not known, such as "sideways", moves nothing.
  for (const Case& c : {Case{{"right"}, {6, 0, 0}}, Case{{"left"}, {-6, 0, 0}}, Case{{"up"}, {0, 0, 6}},
                        Case{{"down", "right"}, {6, 0, -6}}, Case{{"left", "right"}, {0, 0, 0}}, Case{{"sideways"}, {0, 0, 0}}}) {
    SCOPED_TRACE(c.held.front());
    for (const std::string& d : c.held) touch_->MoveCameraButtonDown(d);
    const Vec3 before = eye_->position();
    for (int i = 0; i < 60; ++i) engine_.step(1.0 / 60);
    const Vec3 moved = eye_->position() - before;
    const Vec3 expected = eye_->right() * c.localStep.x + eye_->forward() * c.localStep.z;
    EXPECT_LT(glm::length(moved - expected), 1e-3f);
    // A button counts as held until it is released, so without this the next row would still move
    // in this row's direction.
    for (const std::string& d : c.held) touch_->MoveCameraButtonUp(d);
  }
}

TEST_F(TouchControls, DeployAndMoveModesShowOnTheirButtonsAndOutliveTheBattle) {
  // The steps below assume that deploy mode starts enabled: the first toggle turns it off, the
  // second on again.
  ASSERT_TRUE(game::MobileMultiplayer::deployMode);
  touch_->ToggleDeployMode();
  EXPECT_FALSE(game::MobileMultiplayer::deployMode);
  auto* deployButton = engine_.world().findByName("Deploy units button")->get<engine::ui::Image>();
  EXPECT_EQ(deployButton->color, (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(touch_->deployText->text, "DEPLOY MODE DISABLED");
  touch_->ToggleDeployMode();
  // Red marks deploy mode as on and white as off, and the text changes along with it.
  EXPECT_EQ(deployButton->color, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(touch_->deployText->text, "DEPLOY MODE ENABLED");

  touch_->SwitchSelectionMode();
  EXPECT_TRUE(game::MobileMultiplayer::selectionModeMove);
  // In move mode the button carries the sprite given as moveUnits, in the other mode the one given
  // as selectUnits.
  EXPECT_EQ(touch_->switchSelectionModeButton->get<engine::ui::Image>()->sprite, "move");
  // Leaves deploy mode off, the opposite of how the test found it, so a mode that was reset with
  // the scene would be noticed.
  touch_->ToggleDeployMode();
  // This destroys touch_ and its buttons, so only the static modes may be read afterwards.
  engine_.world().clearScene();  // the next battle scene finds the modes as they were left
  EXPECT_TRUE(game::MobileMultiplayer::selectionModeMove);
  EXPECT_FALSE(game::MobileMultiplayer::deployMode);
}

TEST_F(TouchControls, ButtonsShowOnlyWhileTheGamePanelShowsWithoutSettingsOrTheStartBanner) {
  engine::World& w = engine_.world();
  auto* start = w.create("Match start")->add<game::InitializeGame>();
  start->startUI = w.create("Start banner");
  start->startUI->setShown(false);
  engine::Object* settings = w.create("Settings menu");
  settings->setShown(false);
  // The settings menu is reached through this static reference, which is set here by hand because
  // no settings component is created.
  game::SettingsMenuState::root = settings;
  engine_.step(1.0 / 60);
  touch_->start();  // finds the match start made after it
  struct Case {
    bool settings, banner, panel, buttons;
  };
  // The first row is the one combination that shows the buttons. Each other row changes a single
  // condition, so each is shown to be enough to hide them.
  for (const Case& c : {Case{false, false, true, true}, Case{true, false, true, false}, Case{false, true, true, false},
                        Case{false, false, false, false}}) {
    settings->setShown(c.settings);
    start->startUI->setShown(c.banner);
    ui_->gamePanel->setShown(c.panel);
    // The buttons follow the three conditions during a frame, not at the moment something is shown
    // or hidden.
    engine_.step(1.0 / 60);
    EXPECT_EQ(touch_->buttons->shownSelf(), c.buttons) << c.settings << c.banner << c.panel;
  }
}

}  // namespace
