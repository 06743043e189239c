/*
 * Draws interface items through whole frames and checks the resulting pixels. A component hands
 * its items to the immediate list during the GUI pass, the UI system added to the engine draws
 * them, and frame() returns the picture to sample. Items and samples count y upwards from the
 * bottom-left, while image rows count down from the top, so brightPixels() flips them. Tests
 * change the stored items between frames and draw again.
 */
#include <cmath>
#include <limits>

#include "engine/ui/draw_list.h"
#include "engine/ui/ui_system.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

using ui::UiDrawItem;

// Adds fixed items in the immediate-mode pass, as a widget would.
class ListWriter : public Component {
 public:
  // Submitted again on every GUI pass, so an entry edited between two frame() calls shows in the
  // second. The string is the text to draw, or the texture's name for a raw image.
  std::vector<std::pair<UiDrawItem, std::string>> items;
  void onGui() override {
    for (const auto& [item, text] : items) ui::UiSystem::current()->immediateList().add(item, text);
  }
};

// Corners run counter-clockwise from the bottom-left, with y upwards. Fields not set here keep the
// item's defaults.
UiDrawItem rectangle(float x, float y, float w, float h, Color color) {
  UiDrawItem item;
  item.corners[0] = {x, y};
  item.corners[1] = {x + w, y};
  item.corners[2] = {x + w, y + h};
  item.corners[3] = {x, y + h};
  item.color = color;
  return item;
}

// Inclusive pixel bounds. They start inverted, so the first pixel found replaces all four, and a
// right edge still at -1 means none was found.
struct Box {
  int left = 1 << 20, bottom = 1 << 20, right = -1, top = -1;
  bool empty() const { return right < 0; }
  float centerX() const { return (left + right) * 0.5f; }
  float centerY() const { return (bottom + top) * 0.5f; }
};

// Where the bright pixels are, in screen pixels from the bottom-left.
Box brightPixels(const Image& image) {
  // Only the red channel is tested, so white and red items count while green or blue ones do not.
  Box box;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.pixel(x, y)[0] > 128) {
        // In an image 100 rows high, row 0 becomes 99 and row 99 becomes 0.
        const int up = image.height - 1 - y;
        box = {std::min(box.left, x), std::min(box.bottom, up), std::max(box.right, x), std::max(box.top, up)};
      }
  return box;
}

class InterfaceRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The engine is given the address of a member, so TearDown takes the system out again before
    // the base fixture is torn down and the member dies.
    engine_->addSystem(&ui_);
    writer_ = world().create("Interface")->add<ListWriter>();
  }
  void TearDown() override {
    engine_->removeSystem(&ui_);
    RenderTest::TearDown();
  }
  ui::UiSystem ui_;
  ListWriter* writer_ = nullptr;
};

TEST_F(InterfaceRenderTest, AQuadCoversExactlyItsRectangleWithNoCameraLeft) {
  writer_->items.push_back({rectangle(20, 30, 40, 20, {0, 1, 0, 1}), ""});
  writer_->items.push_back({rectangle(100, 10, 20, 20, {1, 1, 1, 0.5f}), ""});
  const Image image = frame();
  EXPECT_EQ(at(image, 40, 40).g, 255);
  // The rectangle covers columns 20 to 59 and rows 30 to 49. These two samples lie just inside
  // opposite corners, the next two just outside the left and top edges.
  EXPECT_EQ(at(image, 21, 31).g, 255);
  EXPECT_EQ(at(image, 59, 49).g, 255);
  EXPECT_EQ(at(image, 18, 40).g, 0);
  EXPECT_EQ(at(image, 40, 52).g, 0);
  EXPECT_EQ(at(image, 2, 2).r, 0) << "no camera: the screen is black under the interface";
  // Half of 255 is 127.5, so either rounding passes.
  EXPECT_NEAR(at(image, 110, 20).r, 128, 2) << "half see-through white over black";
}

TEST_F(InterfaceRenderTest, RadialFillsShowTheirShareClockwiseFromTheTop) {
  UiDrawItem quarter = rectangle(10, 10, 60, 60, {1, 0, 0, 1});
  quarter.fill = ui::UiFill::Radial;
  // The square's centre is (40, 40), and a quarter turn clockwise from the top fills only the
  // upper right part. The samples lie 15 pixels from the centre on both axes, one in each quarter.
  quarter.fillAmount = 0.25f;
  UiDrawItem nothing = rectangle(90, 10, 60, 60, {1, 0, 0, 1});
  nothing.fill = ui::UiFill::Radial;
  // Comparisons with NaN are false, so range checks written as plain comparisons can let it
  // through.
  nothing.fillAmount = std::numeric_limits<float>::quiet_NaN();  // 0 / 0 from a bar with no maximum
  writer_->items = {{quarter, ""}, {nothing, ""}};
  const Image image = frame();
  EXPECT_EQ(at(image, 55, 55).r, 255) << "upper right";
  EXPECT_EQ(at(image, 25, 55).r, 0) << "upper left";
  EXPECT_EQ(at(image, 55, 25).r, 0) << "lower right";
  EXPECT_EQ(at(image, 25, 25).r, 0) << "lower left";
  // The quarter fill ends before column 70, so anything bright from 90 on would come from the
  // second item.
  EXPECT_TRUE(brightPixels(image).right < 90) << "the undefined fill draws nothing";
}

TEST_F(InterfaceRenderTest, TextIsDrawnInsideItsRectangleWhereItsAlignmentPutsIt) {
  UiDrawItem text = rectangle(10, 20, 140, 60, {1, 1, 1, 1});
  text.kind = ui::UiDrawKind::Text;
  text.fontSize = 24;
  text.alignment = ui::TextAlignment::MiddleCenter;
  writer_->items = {{text, "MMM"}};
  Box box = brightPixels(frame());
  ASSERT_FALSE(box.empty()) << "the text shows";
  // The rectangle spans 10 to 150 across and 20 to 80 up, which puts its centre at (80, 50).
  EXPECT_NEAR(box.centerX(), 80, 4);
  EXPECT_NEAR(box.centerY(), 50, 5);
  EXPECT_GT(box.right - box.left, 30) << "three wide letters at 24 pixels";

  writer_->items[0].first.alignment = ui::TextAlignment::UpperLeft;
  box = brightPixels(frame());
  ASSERT_FALSE(box.empty());
  EXPECT_NEAR(box.left, 10, 4);
  EXPECT_NEAR(box.top, 80, 8);

  writer_->items[0].first.alignment = ui::TextAlignment::LowerRight;
  // Red keeps the channel that brightPixels() reads, so the tinted text is still found.
  writer_->items[0].first.color = {1, 0, 0, 1};
  const Image image = frame();
  box = brightPixels(image);
  ASSERT_FALSE(box.empty());
  EXPECT_NEAR(box.right, 150, 4);
  EXPECT_NEAR(box.bottom, 20, 8);
  EXPECT_EQ(at(image, box.centerX(), box.centerY()).g, 0) << "tinted red";
}

TEST_F(InterfaceRenderTest, LongTextWrapsAtItsRectanglesWidthUnlessTold) {
  UiDrawItem text = rectangle(10, 10, 60, 100, {1, 1, 1, 1});
  text.kind = ui::UiDrawKind::Text;
  text.fontSize = 14;
  writer_->items = {{text, "one two three four five"}};
  Box box = brightPixels(frame());
  ASSERT_FALSE(box.empty());
  // The right edge is 10 + 60 = 70, with two pixels to spare.
  EXPECT_LE(box.right, 72);
  EXPECT_GT(box.top - box.bottom, 30) << "several lines";
  writer_->items[0].first.wrap = false;
  box = brightPixels(frame());
  EXPECT_GT(box.right, 100) << "one line running past the rectangle";
  writer_->items[0].second = "first\nsecond";
  box = brightPixels(frame());
  // Wrapping is still off here, so the height can only come from the line break in the text.
  EXPECT_GT(box.top - box.bottom, 20) << "a line break still breaks";
}

TEST_F(InterfaceRenderTest, ARawImageShowsWhatItsCameraDrewThisFrame) {
  Camera* minimap = addCamera({0, 10, 0}, {0, 0, 0}, "Minimap camera");
  // The item's string below must match this name, since that is how the image finds the camera's
  // picture.
  minimap->targetTexture = "Minimap";
  minimap->background = {0, 0, 1, 1};
  UiDrawItem image = rectangle(40, 40, 30, 30, {1, 1, 1, 1});
  image.texture = ui::UiTexture::RenderTexture;
  writer_->items = {{image, "Minimap"}};
  const Image screen = frame();
  EXPECT_EQ(at(screen, 55, 55).b, 255);
  // This point is outside the image, so blue here would mean the camera had drawn to the screen as
  // well.
  EXPECT_EQ(at(screen, 20, 20).b, 0);
}

}  // namespace
}  // namespace engine::testing
