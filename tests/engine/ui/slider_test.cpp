// Sliders clamp, round, fire on every change (code sets included) and follow the pointer.
#include "engine/ui/slider.h"

#include <cmath>
#include <limits>

#include "engine/ui/rect_layout.h"
#include "ui_test_support.h"

namespace {

using namespace ui_test;
using engine::Binding;
using engine::ui::RectLayout;
using engine::ui::Slider;

class SliderTest : public UiTest {
 protected:
  // Two listeners watch the same slider: a binding that finds its operation by name, as scene
  // files do, and a plain handler that keeps the values. Comparing both shows that they fire
  // together.
  SliderTest() {
    recorder_ = world().create("Settings")->add<Recorder>();
    Object* root = canvas();
    Object* o = box(root, "slider", {100, 100, 200, 20});
    slider_ = o->add<Slider>();
    // "UiTestRecorder" is the name the UiTest constructor registers, and "hit" the one
    // Recorder::describe gives.
    slider_->onValueChanged.push_back(Binding{&recorder_->object(), "UiTestRecorder", "hit", {}});
    slider_->addChangeHandler([this](float v) { seen_.push_back(v); });
  }
  size_t fired() const { return recorder_->calls.size(); }
  Recorder* recorder_ = nullptr;
  Slider* slider_ = nullptr;
  std::vector<float> seen_;
};

TEST_F(SliderTest, CodeSetsClampAndFireOnlyWhenTheValueChanges) {
  slider_->setValue(0.25f);
  slider_->setValue(0.25f);
  slider_->setValue(7);
  slider_->setValue(-3);
  // The repeated 0.25 adds nothing, 7 is clamped to the default maximum of 1 and -3 to the minimum
  // of 0.
  EXPECT_EQ(seen_, (std::vector<float>{0.25f, 1, 0}));
  EXPECT_EQ(fired(), 3u);
}

TEST_F(SliderTest, TheMaximumMaySetBeforeTheValueAndANewBoundClamps) {
  // Raised first, because 80 would otherwise be clamped to 1. The value does not change here, so
  // nothing fires.
  slider_->setMaxValue(120);
  slider_->setValue(80);
  EXPECT_FLOAT_EQ(slider_->value(), 80);
  slider_->setMaxValue(50);  // clamps the value: a change like any other
  EXPECT_FLOAT_EQ(slider_->value(), 50);
  EXPECT_EQ(seen_, (std::vector<float>{80, 50}));
  // Bounds set one by one may cross for a moment.
  slider_->setMinValue(200);
  // Until this call the minimum of 200 lies above the maximum of 50. Afterwards 250 is halfway
  // from 200 to 300.
  slider_->setMaxValue(300);
  slider_->setValue(250);
  EXPECT_FLOAT_EQ(slider_->value(), 250);
  EXPECT_FLOAT_EQ(slider_->normalizedValue(), 0.5f);
}

TEST_F(SliderTest, WholeNumbersRound) {
  slider_->wholeNumbers = true;
  slider_->setMaxValue(10);
  slider_->setValue(3.4f);
  EXPECT_FLOAT_EQ(slider_->value(), 3);
  slider_->setValue(3.6f);
  EXPECT_FLOAT_EQ(slider_->value(), 4);
}

TEST_F(SliderTest, NaNIsRejectedWithALoggedError) {
  LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  slider_->setValue(0.5f);
  slider_->setValue(nan);
  slider_->setMaxValue(nan);
  EXPECT_FLOAT_EQ(slider_->value(), 0.5f);
  EXPECT_FLOAT_EQ(slider_->maxValue(), 1);
  // One line for each rejected call; the value and the bound both keep what they had.
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(SliderTest, EqualBoundsGiveANormalizedValueOfZero) {
  slider_->setMaxValue(0);
  // With both bounds at 0 the plain formula would be 0 / 0. Exact equality also rules out NaN,
  // which equals nothing.
  EXPECT_EQ(slider_->normalizedValue(), 0);
}

TEST_F(SliderTest, PressingAndDraggingFollowThePointerAlongTheSlider) {
  slider_->setMaxValue(100);
  // The slider covers x from 100 to 300, so 150 is 50 / 200 of the way.
  press({150, 110});  // a quarter of the way along
  EXPECT_NEAR(slider_->value(), 25, 1e-3f);
  // Far above the slider, yet the drag goes on while the button is held, and only x matters: 150 /
  // 200 gives 75.
  pointTo({250, 300});
  EXPECT_NEAR(slider_->value(), 75, 1e-3f);
  pointTo({900, 110});  // beyond the end
  EXPECT_NEAR(slider_->value(), 100, 1e-3f);
  release({900, 110});
  slider_->interactable = false;
  // A slider that still reacted would drop to 25 here.
  press({150, 110});
  EXPECT_NEAR(slider_->value(), 100, 1e-3f);
}

TEST_F(SliderTest, FillAndHandleFollowTheValue) {
  Object* fill = element(&slider_->object(), "fill", {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}});
  Object* handle = element(&slider_->object(), "handle", {{0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {10, 0}});
  slider_->fillRect = fill;
  slider_->handleRect = handle;
  slider_->setValue(0.5f);
  step();
  expectRectNear(rectOf(fill), {100, 100, 100, 20});
  // The handle is 10 wide and centred on the value's point at x = 200, so it starts at 195.
  expectRectNear(rectOf(handle), {195, 100, 10, 20});
}

}  // namespace
