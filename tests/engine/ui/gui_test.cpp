// The immediate-mode box: top-left pixel rectangles, drawn last, once per frame however often asked.
#include "engine/ui/gui.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "ui_test_support.h"

namespace {

using namespace ui_test;
using engine::ui::Gui;
using engine::ui::GuiStyle;
using engine::ui::UiDrawItem;

// Runs a given drawing function in the interface pass.
struct GuiCaller : engine::Component {
  std::function<void()> draw;
  void onGui() override {
    if (draw) draw();
  }
};

class GuiTest : public UiTest {
 protected:
  GuiTest() { caller_ = world().create("Manager")->add<GuiCaller>(); }
  size_t immediateCount() const { return drawList().items().size() - drawList().immediateBegin(); }
  const UiDrawItem& immediate(size_t i) const { return drawList().items()[drawList().immediateBegin() + i]; }
  GuiCaller* caller_ = nullptr;
};

TEST_F(GuiTest, BoxesCountFromTheTopLeftAndDrawAfterTheWidgets) {
  box(canvas(), "panel", {0, 0, 800, 600});
  // A selection dragged from (300, 470) down to (100, 550) in pointer space (bottom-left origin).
  const Vec2 down{300, 470}, last{100, 550};
  caller_->draw = [&] {
    Gui::box({std::min(down.x, last.x), 600 - std::max(down.y, last.y), std::abs(down.x - last.x),
              std::abs(down.y - last.y)});
  };
  step();
  ASSERT_EQ(drawList().immediateBegin(), 1u);
  ASSERT_EQ(immediateCount(), 5u);  // the fill and four border strips
  const UiDrawItem& fill = immediate(0);
  EXPECT_EQ(fill.corners[0], Vec2(100, 470));
  EXPECT_EQ(fill.corners[2], Vec2(300, 550));
  EXPECT_EQ(fill.color, GuiStyle{}.fill);
  EXPECT_EQ(drawList().string(fill), "white");
  EXPECT_EQ(immediate(1).color, GuiStyle{}.border);
}

TEST_F(GuiTest, TheSameBoxTwiceInAFrameIsDrawnOnceAndTheNextFrameStartsEmpty) {
  caller_->draw = [] {
    Gui::box({10, 10, 50, 50});
    Gui::box({10, 10, 50, 50});
    Gui::box({60, 10, -50, 50});  // the same box given from its other corner
  };
  step();
  EXPECT_EQ(immediateCount(), 5u);
  caller_->draw = [] { Gui::box({10, 10, 50, 50}); };
  step();
  EXPECT_EQ(immediateCount(), 5u);
  caller_->draw = nullptr;
  step();
  EXPECT_EQ(immediateCount(), 0u);
}

TEST_F(GuiTest, NamedStylesAndUnknownNamesFallBackToTheDefault) {
  Gui::setStyle("red selection", {{1, 0, 0, 0.25f}, {1, 0, 0, 1}, 0});
  caller_->draw = [] {
    Gui::box({0, 0, 10, 10}, "red selection");
    Gui::box({20, 0, 10, 10}, "no such style");
    Gui::box({40, 0, 10, 10}, "no such style");
  };
  LogCapture log;
  step();
  step();
  EXPECT_EQ(log.lines.size(), 1u);      // warned once, not per call or per frame
  ASSERT_EQ(immediateCount(), 1u + 10u);  // no border in the red style; two default boxes
  EXPECT_EQ(immediate(0).color, (engine::Color{1, 0, 0, 0.25f}));
  EXPECT_EQ(immediate(1).color, GuiStyle{}.fill);
}

TEST_F(GuiTest, ARectangleThatIsNotFiniteIsSkipped) {
  LogCapture log;
  caller_->draw = [] { Gui::box({std::numeric_limits<float>::quiet_NaN(), 0, 10, 10}); };
  step();
  EXPECT_EQ(immediateCount(), 0u);
  EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
