/*
 * Checks two corrections for screens of different shapes. The first shifts a button sideways by an
 * amount looked up from the aspect ratio, tested both as a plain function and on objects in worlds
 * of three screen sizes. The second widens a camera's vertical field of view on narrow screens so
 * that the visible width stays. Ratios outside the table and degenerate screens must leave things
 * as they were.
 */
#include "controls_world.h"
#include "game/controls/fit_view_width.h"
#include "game/controls/fix_button_position_on_all_resolutions.h"

namespace {

using game::positionFixFor;

// An empty expected value means the ratio lies outside the table. The initial x matters only for
// its side, which sets the sign of the shift.
struct FixCase {
  float aspect;
  float initial;
  std::optional<float> expected;
};

TEST(PositionFix, FollowsTheAspectRatioTable) {
  const FixCase cases[] = {
      {1.6f, 1, -0.21f},                        // the 1.5-to-1.6 row includes 1.6
      {1.6f, -1, 0.21f},
      {1.65f, 1, 0.0f},                         // the layout's own ratio
      {1.67f, -1, 0.0f},
      {16.0f / 9.0f, 1, (16.0f / 9.0f - 1.67f) * 3.4f},
      {16.0f / 9.0f, -1, -(16.0f / 9.0f - 1.67f) * 3.4f},
      {1.78f, 0, (1.78f - 1.67f) * 3.4f},       // x 0 counts as right-hand
      {1.5f, 1, -(1.67f - 1.5f) * 3.0f},
      {1.4f, 1, -(1.67f - 1.4f) * 5.2f},
      {1.3f, -1, (1.67f - 1.3f) * 5.2f},
      {1.29f, 1, std::nullopt},
      {2.0f, 1, std::nullopt},
      {std::numeric_limits<float>::quiet_NaN(), 1, std::nullopt},
  };
  for (const FixCase& c : cases) {
    const auto fix = positionFixFor(c.aspect, c.initial);
    // This assertion ends the test on a mismatch, so the expected value is never read when it is
    // empty.
    ASSERT_EQ(fix.has_value(), c.expected.has_value()) << c.aspect;
    if (fix) {
      EXPECT_NEAR(*fix, *c.expected, 1e-5) << c.aspect << " at x " << c.initial;
    }
  }
  // The rows above repeat the formula, while this checks the plain number: (1.7778 - 1.67) * 3.4
  // is about 0.366.
  EXPECT_NEAR(*positionFixFor(16.0f / 9.0f, 1), 0.366f, 1e-3);
}

class ScreenFitTest : public controls_test::ControlsWorld {
 protected:
  explicit ScreenFitTest(int width, int height) : ControlsWorld({1, width, height}) {}

  game::fixButtonPositionOnAllResolutions* button(float x) {
    engine::Object* o = world().create("Button");
    // The fixed 2 and 3 let a test see that only x changes.
    o->setLocalPosition({x, 2, 3});
    return o->add<game::fixButtonPositionOnAllResolutions>();
  }
};

struct WideScreen : ScreenFitTest {
  WideScreen() : ScreenFitTest(1920, 1080) {}
};
struct TallPhone : ScreenFitTest {
  TallPhone() : ScreenFitTest(2160, 1080) {}
};
// A height of zero gives no finite ratio, so no row of the table fits.
struct NoScreen : ScreenFitTest {
  NoScreen() : ScreenFitTest(800, 0) {}
};

TEST_F(WideScreen, ARightHandButtonMovesOutwardOnceAtStart) {
  auto* fix = button(4);
  // Three frames run, but the shift is applied once: x ends at 4.366, where a shift in every frame
  // would give about 5.1.
  steps(3);
  EXPECT_FLOAT_EQ(fix->initialPosition, 4);
  EXPECT_NEAR(fix->object().localPosition().x, 4.366f, 1e-3);
  EXPECT_EQ(fix->object().localPosition().y, 2);
  EXPECT_EQ(fix->object().localPosition().z, 3);
}

TEST_F(TallPhone, ARatioOutsideTheTableKeepsTheSceneFix) {
  auto* kept = button(4);
  auto* scene = button(4);
  // The ratio is 2.0 and the table has no row for it, so the value set here is used: 4 + 0.5. The
  // other button keeps its default and stays at 4.
  scene->positionFix = 0.5f;
  steps();
  EXPECT_FLOAT_EQ(kept->object().localPosition().x, 4);
  EXPECT_FLOAT_EQ(scene->object().localPosition().x, 4.5f);
}

TEST_F(NoScreen, AZeroHeightScreenLeavesTheButton) {
  auto* fix = button(-4);
  steps();
  EXPECT_FLOAT_EQ(fix->object().localPosition().x, -4);
}

TEST_F(WideScreen, AnInterfaceButtonMovesByItsAnchoredPosition) {
  engine::Object* o = box(canvas(), "Arrow", {0, 0}, {50, 50});
  auto* rect = o->get<engine::ui::RectLayout>();
  // Anchored at the centre, an x of -300 lies left of the middle and counts as left-hand, so the
  // button moves further left to -300.366.
  rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
  rect->anchoredPosition = {-300, 10};
  o->add<game::fixButtonPositionOnAllResolutions>();
  steps(2);
  EXPECT_NEAR(rect->anchoredPosition.x, -300.366f, 1e-3);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 10);
}

}  // namespace

namespace {

// The width seen at a vertical field of view and an aspect, as tan of the half angle.
float halfWidth(float fov, float aspect) { return std::tan(fov * 0.5f / 57.29578f) * aspect; }

TEST(FitViewWidth, NarrowScreensWidenTheViewSoTheFieldsWidthStaysAndWideOnesKeepIt) {
  const float reference = 16.0f / 9.0f;
  for (const float aspect : {4.0f / 3.0f, 1.5f, 1.6f}) {
    const float fov = game::FitViewWidth::fittedFieldOfView(50, aspect, reference);
    EXPECT_GT(fov, 50) << aspect;
    // At 4:3 the tangent of half the angle has to grow from 0.466 to about 0.622, which makes the
    // field of view about 63.7 degrees.
    EXPECT_NEAR(halfWidth(fov, aspect), halfWidth(50, reference), 1e-4f) << aspect;
  }
  for (const float aspect : {reference, 2.0f, 21.0f / 9.0f}) EXPECT_EQ(game::FitViewWidth::fittedFieldOfView(50, aspect, reference), 50);
  // A degenerate screen changes nothing or stays below a straight-angle view.
  EXPECT_EQ(game::FitViewWidth::fittedFieldOfView(50, 0, reference), 50);
  EXPECT_EQ(game::FitViewWidth::fittedFieldOfView(50, std::numeric_limits<float>::quiet_NaN(), reference), 50);
  // Keeping the full width at a ratio of 0.01 would need about 178.6 degrees, so the result has to
  // be capped.
  EXPECT_LE(game::FitViewWidth::fittedFieldOfView(50, 0.01f, reference), 150);
}

}  // namespace
