/*
 * Drives an on-screen stick with queued pointer input and reads the result the way game code does,
 * through the named input axes. A helper queues a pointer position or button change and steps the
 * engine once, after which the stick has turned the finger's offset into a deflection, passed it
 * through its curve and filters, and published it.
 */
#include "engine/touch/touch_joystick.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/touch/touch_components.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"

namespace {

using engine::Vec2;

// A 200 x 200 stick centred at (200, 200) on a canvas of one unit per pixel.
class TouchJoystickTest : public ::testing::Test {
 protected:
  TouchJoystickTest() {
    engine::registerUiComponents();
    engine::registerTouchComponents();
    engine_.addSystem(&input_);
    engine_.addSystem(&events_);
    engine_.addSystem(&ui_);
    engine::Object* canvas = world().create("Canvas");
    canvas->add<engine::ui::Canvas>()->scaleWithScreen = false;
    canvas->add<engine::ui::RectLayout>();
    stickObject_ = world().create("Stick", canvas);
    auto* rect = stickObject_->add<engine::ui::RectLayout>();
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->anchoredPosition = {200, 200};
    rect->sizeDelta = {200, 200};
    stick_ = stickObject_->add<engine::TouchJoystick>();
    step();
  }

  engine::World& world() { return engine_.world(); }
  void step() { engine_.step(1.0 / 60); }
  // Position and button are queued before the one step, so the press is handled at p and not at
  // the previous pointer position.
  void press(Vec2 p) {
    input_.state().queuePointer(p);
    input_.state().queueMouseButton(0, true);
    step();
  }
  void moveTo(Vec2 p) {
    input_.state().queuePointer(p);
    step();
  }
  // Only the button changes; the pointer stays where the last press or move left it.
  void release() {
    input_.state().queueMouseButton(0, false);
    step();
  }
  static Vec2 axes() { return {engine::Input::getAxis("Horizontal"), engine::Input::getAxis("Vertical")}; }

  engine::Engine engine_{engine::EngineConfig{1, 800, 600}};
  engine::InputSystem input_;
  engine::ui::EventSystem events_;
  engine::ui::UiSystem ui_;
  engine::Object* stickObject_ = nullptr;
  engine::TouchJoystick* stick_ = nullptr;
};

TEST_F(TouchJoystickTest, PressAndDragPublishBothAxesThroughTheCurve) {
  stick_->responseCurve.points = {{0, 0}, {1, 0.5f}};
  // The stick's radius is 100, so 50 to the right is a deflection of 0.5, and the curve halves it
  // to 0.25.
  press({250, 200});
  EXPECT_NEAR(stick_->deflection().x, 0.5f, 1e-4);
  EXPECT_NEAR(axes().x, 0.25f, 1e-4);
  moveTo({200, 100});
  EXPECT_NEAR(stick_->deflection().y, -1.0f, 1e-4);
  EXPECT_NEAR(axes().x, 0.0f, 1e-4);
  EXPECT_NEAR(axes().y, -0.5f, 1e-4);
}

TEST_F(TouchJoystickTest, DeflectionStopsAtTheRim) {
  press({200, 200});
  // The finger is 400 away from the centre on both axes. The length is cut to 1 while the
  // direction is kept, so x and y stay equal at about 0.71.
  moveTo({600, 600});
  EXPECT_NEAR(glm::length(stick_->deflection()), 1.0f, 1e-4);
  EXPECT_NEAR(stick_->deflection().x, stick_->deflection().y, 1e-4);
}

// A curve that starts above 0 must not leave the camera drifting once the finger is lifted.
TEST_F(TouchJoystickTest, ReleasePublishesExactlyZeroWhateverTheCurveGivesAtRest) {
  stick_->responseCurve.points = {{0, 0.3f}, {1, 1}};
  // Full deflection publishes about 1, which proves the axis was in use before the release clears
  // it.
  press({300, 200});
  ASSERT_GT(axes().x, 0.9f);
  release();
  EXPECT_EQ(axes(), Vec2(0, 0));
  EXPECT_EQ(stick_->deflection(), Vec2(0, 0));
}

TEST_F(TouchJoystickTest, FiltersRunInOrderAfterTheCurveOnEveryDrag) {
  std::vector<Vec2> seen;
  // The first filter records what the curve produced and then negates it; the second overwrites y
  // whatever it receives. Press and move run them once each, so seen[1] holds the 0.5 of the move,
  // and the axis ends at -0.5.
  stick_->addOutputFilter([&](Vec2& out) { seen.push_back(out); out = -out; });
  stick_->addOutputFilter([&](Vec2& out) { out.y = 0.75f; });
  press({300, 200});
  moveTo({250, 200});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[1].x, 0.5f, 1e-4);
  EXPECT_NEAR(axes().x, -0.5f, 1e-4);
  EXPECT_NEAR(axes().y, 0.75f, 1e-4);
}

TEST_F(TouchJoystickTest, RemovingAHeldStickReleasesItsAxes) {
  press({300, 200});
  ASSERT_NE(axes().x, 0.0f);
  // No step follows, so the axes have to be cleared by the removal itself and not by a later
  // frame.
  world().destroy(stickObject_);
  EXPECT_EQ(axes(), Vec2(0, 0));
}

TEST_F(TouchJoystickTest, AStickWithoutAreaPublishesNothing) {
  // Deflection is the offset divided by the radius, and here the radius is 0. The press and the
  // move must leave the axes at zero.
  stickObject_->get<engine::ui::RectLayout>()->sizeDelta = {0, 0};
  step();
  press({200, 200});
  moveTo({260, 200});
  EXPECT_EQ(axes(), Vec2(0, 0));
}

TEST_F(TouchJoystickTest, DrawsItsBaseAndAHandleThatFollowsTheFinger) {
  press({300, 200});
  // The base is drawn first and the handle on top of it, so the handle is item 1. Corners 0 and 2
  // are opposite, and their average is its centre.
  const auto& items = ui_.drawList().items();
  ASSERT_EQ(items.size(), 2u);
  const Vec2 handleCentre = (items[1].corners[0] + items[1].corners[2]) * 0.5f;
  // The handle (80 of 200) travels 60 pixels at full deflection.
  EXPECT_NEAR(handleCentre.x, 260, 1e-3);
  // The horizontal drag must leave y alone; in x, (200 - 80) / 2 = 60 takes the handle from 200 to
  // 260, keeping it within the base.
  EXPECT_NEAR(handleCentre.y, 200, 1e-3);
}

}  // namespace
