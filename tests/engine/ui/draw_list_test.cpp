// What the interface hands the renderer: order, colours with alpha groups, fills, outlines, texts,
// render textures and world canvases.
#include "engine/ui/draw_list.h"

#include <limits>

#include "engine/camera/camera.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/outline.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "ui_test_support.h"

namespace {

using namespace ui_test;
using engine::ui::FillMethod;
using engine::ui::Image;
using engine::ui::UiDrawItem;
using engine::ui::UiDrawKind;

// Every test builds widgets under root_, calls step() and then reads the draw list of that frame,
// so items() must be read again after each step.
class DrawListTest : public UiTest {
 protected:
  DrawListTest() { root_ = canvas(); }
  const std::vector<UiDrawItem>& items() const { return drawList().items(); }
  // Copies out the string of each item in draw order, so one comparison checks the order and the
  // number of items together.
  std::vector<std::string> strings() const {
    std::vector<std::string> out;
    for (const auto& item : drawList().items()) out.emplace_back(drawList().string(item));
    return out;
  }
  // Corners 0 and 2 are taken as the lower-left and upper-right ends of the quad. That holds only
  // for upright rectangles; a turned quad would give a wrong size.
  static Rect bounds(const UiDrawItem& item) {
    return {item.corners[0].x, item.corners[0].y, item.corners[2].x - item.corners[0].x,
            item.corners[2].y - item.corners[0].y};
  }
  Object* root_ = nullptr;
};

TEST_F(DrawListTest, ItemsComeBottomToTopInHierarchyAndSortOrder) {
  Object* back = box(root_, "back", {0, 0, 100, 100});
  back->get<Image>()->sprite = "back";
  Object* child = box(back, "child", {10, 10, 10, 10});
  child->get<Image>()->sprite = "child";
  box(root_, "front", {0, 0, 50, 50})->get<Image>()->sprite = "front";
  box(canvas("Overlay", 1), "overlay", {0, 0, 5, 5})->get<Image>()->sprite = "overlay";
  // Created last but drawn first, because sort order -1 comes before the order in which canvases
  // were made.
  box(canvas("Underlay", -1), "underlay", {0, 0, 5, 5})->get<Image>()->sprite = "underlay";
  step();
  EXPECT_EQ(strings(), (std::vector<std::string>{"underlay", "back", "child", "front", "overlay"}));
  // Index 2 is the child, after underlay and back. A parent is followed by its children before its
  // next sibling, which is why front comes later.
  expectRectNear(bounds(items()[2]), {10, 10, 10, 10});
  // No component draws immediate boxes here, so the immediate part starts at the very end of the
  // list.
  EXPECT_EQ(drawList().immediateBegin(), items().size());
}

TEST_F(DrawListTest, AlphaGroupsMultiplyDownTheHierarchy) {
  // Anchors from 0 to 1 with no size delta stretch the panel over its parent. It has no graphic,
  // so it adds no item of its own.
  Object* panel = element(root_, "panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  panel->add<engine::ui::AlphaGroup>()->alpha = 0.5f;
  Object* inner = element(panel, "inner", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  inner->add<engine::ui::AlphaGroup>()->alpha = 0.5f;
  Object* picture = box(inner, "picture", {0, 0, 10, 10});
  picture->get<Image>()->color = {1, 0.5f, 0.25f, 0.8f};
  step();
  ASSERT_EQ(items().size(), 1u);
  const engine::Color c = items()[0].color;
  EXPECT_FLOAT_EQ(c.r, 1);
  EXPECT_FLOAT_EQ(c.g, 0.5f);
  EXPECT_FLOAT_EQ(c.b, 0.25f);
  // The image's own alpha times both groups: 0.8 * 0.5 * 0.5 = 0.2. The colour channels above stay
  // as they were set.
  EXPECT_FLOAT_EQ(c.a, 0.2f);
  // A fully faded group draws nothing, and an alpha outside [0, 1] counts as the nearer end.
  panel->get<engine::ui::AlphaGroup>()->alpha = 0;
  step();
  EXPECT_TRUE(items().empty());
  panel->get<engine::ui::AlphaGroup>()->alpha = 3;
  step();
  // The outer alpha of 3 counts as 1, which leaves 0.8 * 1 * 0.5 = 0.4.
  EXPECT_FLOAT_EQ(items()[0].color.a, 0.4f);
}

TEST_F(DrawListTest, FillsCutTheQuadAndNaNCountsAsEmpty) {
  Image* bar = box(root_, "bar", {100, 100, 200, 20})->get<Image>();
  // For a case that is not drawn, bounds, uv and fill are left empty and never compared.
  struct Case {
    FillMethod method;
    float amount;
    bool drawn;
    Rect bounds;
    engine::Vec4 uv;
    engine::ui::UiFill fill;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {FillMethod::Horizontal, 0.25f, true, {100, 100, 50, 20}, {0, 0, 0.25f, 1}, engine::ui::UiFill::None},
      {FillMethod::Vertical, 0.5f, true, {100, 100, 200, 10}, {0, 0, 1, 0.5f}, engine::ui::UiFill::None},
      {FillMethod::Radial, 0.75f, true, {100, 100, 200, 20}, {0, 0, 1, 1}, engine::ui::UiFill::Radial},
      {FillMethod::Horizontal, nan, false, {}, {}, {}},  // a 0/0 ratio
      {FillMethod::Horizontal, -inf, false, {}, {}, {}},
      {FillMethod::Horizontal, inf, true, {100, 100, 200, 20}, {0, 0, 1, 1}, engine::ui::UiFill::None},
      {FillMethod::None, 0, true, {100, 100, 200, 20}, {0, 0, 1, 1}, engine::ui::UiFill::None},
  };
  // One bar serves all cases, so each case also shows that nothing of the previous fill lingers. A
  // horizontal 0.25 cuts the width from 200 to 50 and the uv to 0.25 alike, so the picture is
  // cropped, not squeezed. A radial fill keeps the whole quad and passes its kind on.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.method)) + " " + std::to_string(c.amount));
    bar->fillMethod = c.method;
    bar->setFillAmount(c.amount);
    // Any comparison with NaN is false, so these two checks also prove that a NaN amount was not
    // stored as it came.
    EXPECT_GE(bar->fillAmount(), 0);
    EXPECT_LE(bar->fillAmount(), 1);
    step();
    // Must stop the test on a mismatch, since items()[0] is read below.
    ASSERT_EQ(items().size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    expectRectNear(bounds(items()[0]), c.bounds);
    EXPECT_EQ(items()[0].uv, c.uv);
    EXPECT_EQ(items()[0].fill, c.fill);
  }
}

TEST_F(DrawListTest, OutlinesDrawFourShiftedCopiesBehindTheirGraphic) {
  Object* label = element(root_, "label", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {80, 20}});
  auto* text = label->add<engine::ui::Text>();
  // The line break stays inside the string: two lines of text still make one item.
  text->text = "Price: 100\n Damage: 2.5";
  text->color = {1, 1, 1, 0.5f};
  auto* outline = label->add<engine::ui::Outline>();
  outline->color = {1, 0, 0, 1};
  outline->distance = {2, 1};
  step();
  // Four outline copies and then the text itself, which is last and so on top.
  ASSERT_EQ(items().size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(items()[i].outline);
    // The outline keeps its own red but takes on the text's alpha: 1 * 0.5 = 0.5.
    EXPECT_EQ(items()[i].color, (engine::Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(drawList().string(items()[i]), text->text);
  }
  // The first copy is shifted by (+2, +1) from (100, 100) and the last by (-2, -1).
  expectRectNear(bounds(items()[0]), {102, 101, 80, 20});
  expectRectNear(bounds(items()[3]), {98, 99, 80, 20});
  EXPECT_FALSE(items()[4].outline);
  outline->setEnabled(false);
  step();
  EXPECT_EQ(items().size(), 1u);
}

TEST_F(DrawListTest, TextSizesAndPlacesScaleWithTheCanvas) {
  auto* c = root_->get<engine::ui::Canvas>();
  c->scaleWithScreen = true;
  // On the 800x600 screen this gives a scale of 2 on both axes.
  c->referenceResolution = {400, 300};
  Object* label = element(root_, "label", {{0, 1}, {0, 1}, {0, 1}, {10, -10}, {200, 40}});
  auto* text = label->add<engine::ui::Text>();
  text->text = "Your Gold: 500";
  text->fontSize = 16;
  text->alignment = engine::ui::TextAlignment::MiddleCenter;
  step();
  ASSERT_EQ(items().size(), 1u);
  const UiDrawItem& run = items()[0];
  EXPECT_EQ(run.kind, UiDrawKind::Text);
  EXPECT_FLOAT_EQ(run.fontSize, 32);
  EXPECT_EQ(run.alignment, engine::ui::TextAlignment::MiddleCenter);
  // In reference units the top-left corner is (10, 300 - 10) and the lower edge is 290 - 40 = 250.
  // Doubled, that is x 20, y 500, width 400 and height 80.
  expectRectNear(bounds(run), {20, 500, 400, 80});
}

TEST_F(DrawListTest, RawImagesNameTheirRenderTexture) {
  Object* minimap = element(root_, "minimap", {{1, 0}, {1, 0}, {1, 0}, {0, 0}, {150, 150}});
  minimap->add<engine::ui::RawImage>()->texture = "minimap";
  step();
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(items()[0].texture, engine::ui::UiTexture::RenderTexture);
  EXPECT_EQ(drawList().string(items()[0]), "minimap");
  // Anchor and pivot are both the lower-right corner, so the left edge is 800 - 150 = 650.
  expectRectNear(bounds(items()[0]), {650, 0, 150, 150});
}

TEST_F(DrawListTest, WorldCanvasesAreProjectedThroughTheMainCameraBelowTheScreen) {
  box(root_, "screen", {0, 0, 10, 10});
  Object* bar = world().create("health bar");
  bar->add<engine::ui::Canvas>()->renderMode = engine::ui::RenderMode::WorldSpace;
  bar->add<engine::ui::RectLayout>()->sizeDelta = {2, 1};
  bar->add<Image>()->sprite = "bar";
  step();
  EXPECT_EQ(strings(), std::vector<std::string>{"white"});  // no main camera: nowhere to appear

  Object* cam = world().create("Main Camera");
  // The bar sits at the origin, straight ahead of the camera, so it must land on the middle of the
  // screen at (400, 300).
  cam->setPosition({0, 0, -10});
  cam->add<engine::Camera>()->isMain = true;
  step();
  EXPECT_EQ(strings(), (std::vector<std::string>{"bar", "white"}));
  const Rect r = bounds(items()[0]);
  EXPECT_NEAR(r.center().x, 400, 1e-2f);
  EXPECT_NEAR(r.center().y, 300, 1e-2f);
  // The canvas is 2 by 1 units; the projection has to keep that ratio in pixels.
  EXPECT_NEAR(r.width, 2 * r.height, 1e-2f);

  cam->setPosition({0, 0, 10});  // the bar is behind the camera now
  step();
  EXPECT_EQ(strings(), std::vector<std::string>{"white"});
}

TEST_F(DrawListTest, ASteadyInterfaceReusesTheListsStorage) {
  for (int i = 0; i < 20; ++i) box(root_, "b" + std::to_string(i), {float(i), 0, 5, 5});
  step();
  // Kept only to compare addresses. The same address after another step means that the list
  // refilled its buffer.
  const UiDrawItem* first = drawList().items().data();
  step();
  EXPECT_EQ(drawList().items().data(), first);
  // A list that was not emptied between frames would hold 40 items.
  EXPECT_EQ(drawList().items().size(), 20u);
}

}  // namespace
