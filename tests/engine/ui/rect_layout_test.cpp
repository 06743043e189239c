// Anchors, pivots and the canvas scale give pixel rectangles; code that moves an object wins.
#include "engine/ui/rect_layout.h"

#include <cmath>

#include "ui_test_support.h"

namespace {

using namespace ui_test;
using engine::ui::Canvas;
using engine::ui::RectLayout;

// Rectangles are in pixels from the lower-left corner of the screen, while positions and sizes in
// the layout are in canvas units. The tests change fields, run a step and only then read the
// rectangle.
class RectLayoutTest : public UiTest {
 protected:
  // A canvas that scales 800x600 to the screen by its width.
  Object* scaledCanvas() {
    Object* o = canvas();
    auto* c = o->get<Canvas>();
    // canvas() switches scaling off, so it is switched on again here. With match 0 only the width
    // counts: a 1600 pixel wide screen gives 1600 / 800 = 2.
    c->scaleWithScreen = true;
    c->referenceResolution = {800, 600};
    c->matchWidthOrHeight = 0;
    return o;
  }
};

// One placement in canvas units with the pixel rectangle expected at scale 1 and at scale 2.
struct LayoutCase {
  const char* name;
  Placement placement;
  Rect at800x600;
  Rect at1600x1200;
};

TEST_F(RectLayoutTest, AnchorsAndPivotsGivePixelRectanglesAtTwoScreenSizes) {
  // For the upper right corner, the anchor is at (800, 600) and the offset puts the pivot at (790,
  // 590). The pivot is the element's own upper right, so its lower-left is (690, 540). For the
  // bar, the anchors span 800 and the size of -20 is added to that, which leaves 780.
  const LayoutCase cases[] = {
      {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}},
       {350, 275, 100, 50}, {700, 550, 200, 100}},
      {"upper right corner", {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}},
       {690, 540, 100, 50}, {1380, 1080, 200, 100}},
      {"bar stretched along the bottom", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {-20, 40}},
       {10, 5, 780, 40}, {20, 10, 1560, 80}},
      {"left half", {{0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}},
       {0, 0, 400, 600}, {0, 0, 800, 1200}},
  };
  Object* root = scaledCanvas();
  std::vector<Object*> made;
  // Elements are made in the order of the cases, so made[i] belongs to cases[i] and made[1] is the
  // corner element.
  for (const LayoutCase& c : cases) made.push_back(element(root, c.name, c.placement));
  // A child inside the corner element, pinned to its lower-left.
  Object* inner = element(made[1], "inner", {{0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}});

  step();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    expectRectNear(rectOf(made[i]), cases[i].at800x600);
    // The world position of an interface object is its pivot in pixels.
    const Rect r = rectOf(made[i]);
    const Vec2 pivot = made[i]->get<RectLayout>()->pivot;
    EXPECT_NEAR(made[i]->position().x, r.x + pivot.x * r.width, 1e-3f);
    EXPECT_NEAR(made[i]->position().y, r.y + pivot.y * r.height, 1e-3f);
  }
  // The parent's lower-left (690, 540) plus the offset of 5 on each axis.
  expectRectNear(rectOf(inner), {695, 545, 10, 10});

  engine_.setScreenSize(1600, 1200);
  step();
  EXPECT_FLOAT_EQ(root->get<Canvas>()->scaleFactor(), 2);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    expectRectNear(rectOf(made[i]), cases[i].at1600x1200);
    // Sizes stay in canvas units.
    EXPECT_NEAR(made[i]->get<RectLayout>()->size().x, cases[i].at800x600.width, 1e-3f);
  }
  // The offset scales with the canvas too: 1380 + 2 * 5 = 1390 and 1080 + 2 * 5 = 1090.
  expectRectNear(rectOf(inner), {1390, 1090, 20, 20});
}

TEST_F(RectLayoutTest, ScaleFactorWeighsWidthAgainstHeight) {
  struct Case {
    Vec2 screen;
    float match;
    float scale;
  };
  // At 1600x600 the width ratio is 2 and the height ratio 1. Halfway between them is the geometric
  // mean, the square root of 2, and not 1.5.
  const Case cases[] = {
      {{1600, 600}, 0, 2}, {{1600, 600}, 1, 1}, {{1600, 600}, 0.5f, std::sqrt(2.0f)}, {{400, 300}, 0.5f, 0.5f},
  };
  auto* c = scaledCanvas()->get<Canvas>();
  for (const Case& k : cases) {
    c->matchWidthOrHeight = k.match;
    EXPECT_NEAR(c->scaleFactorFor(k.screen), k.scale, 1e-5f) << k.screen.x << "x" << k.screen.y << " match " << k.match;
  }
  c->scaleWithScreen = false;
  c->constantScale = 1.5f;
  EXPECT_FLOAT_EQ(c->scaleFactorFor({1600, 600}), 1.5f);
  // World space overrides the constant scale of 1.5 that is still set.
  c->renderMode = engine::ui::RenderMode::WorldSpace;
  EXPECT_FLOAT_EQ(c->scaleFactorFor({1600, 600}), 1);
}

TEST_F(RectLayoutTest, BadScaleSettingsAreReportedAndFallBackToOne) {
  LogCapture log;
  Object* o = world().create("Broken canvas");
  auto* c = o->add<Canvas>();  // created runs here, with the defaults: fine
  EXPECT_TRUE(log.lines.empty());
  Object* other = world().create("Bad reference");
  // Hidden before the canvas is added, so that the check in created waits until the bad reference
  // size is in place.
  other->setShown(false);
  auto* bad = other->add<Canvas>();
  bad->referenceResolution = {0, 600};
  other->setShown(true);  // created runs when it is first shown
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_FLOAT_EQ(bad->scaleFactorFor({1600, 1200}), 1);
  // A scale above 1 shows that the good canvas did not take the fallback as well.
  EXPECT_GT(c->scaleFactorFor({1600, 1200}), 1);
}

TEST_F(RectLayoutTest, MovingTheObjectInCodeWinsAndKeepsItsOffsetFromTheAnchors) {
  Object* root = scaledCanvas();
  Object* panel = element(root, "panel", {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}});
  step();
  panel->setPosition({100, 100, 0});  // pixels: where the pivot goes
  step();
  // The pivot is the upper right corner, so a 100x50 panel with its pivot at (100, 100) starts at
  // (0, 50).
  expectRectNear(rectOf(panel), {0, 50, 100, 50});
  const Vec2 offset = panel->get<RectLayout>()->anchoredPosition;
  // The step turned the new position back into an offset from the anchor at (800, 600): 100 - 800
  // = -700 and 100 - 600 = -500.
  EXPECT_NEAR(offset.x, -700, 1e-3f);
  EXPECT_NEAR(offset.y, -500, 1e-3f);

  // A drag adds deltas to the position frame after frame.
  for (int i = 0; i < 3; ++i) {
    panel->setPosition(panel->position() + engine::Vec3(10, 5, 0));
    step();
  }
  EXPECT_NEAR(panel->position().x, 130, 1e-3f);
  EXPECT_NEAR(panel->position().y, 115, 1e-3f);

  // On a bigger screen it keeps its place relative to its anchors, in canvas units.
  engine_.setScreenSize(1600, 1200);
  step();
  // The offset of 130 - 800 = -670 units is doubled and taken from the new anchor at 1600, which
  // gives 260.
  EXPECT_NEAR(panel->position().x, 1600 + 2 * (130 - 800), 1e-2f);
  EXPECT_NEAR(panel->position().y, 1200 + 2 * (115 - 600), 1e-2f);

  // Unmoved, the layout fields rule again.
  panel->get<RectLayout>()->anchoredPosition = {-10, -10};
  step();
  expectRectNear(rectOf(panel), {1380, 1080, 200, 100});
}

TEST_F(RectLayoutTest, SetSizeAccountsForStretchAndLocalXMovesTheObject) {
  Object* root = scaledCanvas();
  Object* bar = element(root, "bar", {{0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 40}});
  step();
  auto* layout = bar->get<RectLayout>();
  layout->setSize({300, 40});
  // The anchors already span 800, so a width of 300 needs 300 - 800 = -500.
  EXPECT_NEAR(layout->sizeDelta.x, -500, 1e-3f);
  step();
  expectRectNear(rectOf(bar), {0, 0, 300, 40});

  layout->setLocalX(layout->localX() + 12);
  step();
  expectRectNear(rectOf(bar), {12, 0, 300, 40});
  EXPECT_NEAR(layout->anchoredPosition.x, 12, 1e-3f);
}

TEST_F(RectLayoutTest, ObjectsWithoutALayoutAreLeftOutWithOneWarning) {
  LogCapture log;
  Object* root = canvas();
  // An object with no RectLayout between the canvas and the child breaks the chain, so the child
  // gets no rectangle although it has a layout of its own.
  Object* bare = world().create("bare", root);
  Object* child = box(bare, "child", {0, 0, 800, 600});
  step();
  // The second step shows that the warning is not repeated each frame.
  step();
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("bare"), std::string::npos);
  EXPECT_FALSE(events_.isPointerOverInterface());
  EXPECT_TRUE(drawList().items().empty());
  EXPECT_TRUE(child->get<RectLayout>()->screenRect() == Rect{});
}

}  // namespace
