// The battle's interface at the screen sizes the game runs on: no two
// interactive elements overlap, with and without the touch controls, and each
// is on screen. Rectangles come from the layout.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "battle_harness.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"
#include "game/controls/mobile.h"

namespace {

// Checks the interface by geometry alone: it resizes the screen of a loaded battle, steps one
// frame so that the layout follows, and compares the rectangles it reads back. The battle screen
// is tested for overlaps and for elements past the screen edge, once with the touch layer and once
// without. The settings window is tested for texts that stick out of it and for the colour of the
// open tab. A rectangle has to be read after the step that follows a resize, not before.
struct Size {
  int width, height;
};
// The ratios run from 4:3 (800x600) to 20:9 (2400x1080), the narrowest and the widest case for
// rows of buttons.
constexpr Size kSizes[] = {{800, 600}, {1280, 720}, {1920, 1080}, {2400, 1080}};

// Names for findByName, not paths: some hold a slash, which a path look-up would take as a
// separator. Labels and bars are listed beside the buttons because they must stay uncovered too.
const std::vector<std::string> kBattleButtons = {"Bomb button",
                                                 "Show/hide units",
                                                 "Character selection button",
                                                 "Surrender button",
                                                 "Settings button",
                                                 "Show/hide minimap",
                                                 "gold text",
                                                 "Units label",
                                                 "Mission progress",
                                                 "Level title",
                                                 "Player castle strength bar back",
                                                 "Enemy castle strength bar back"};
const std::vector<std::string> kTouchButtons = {"Left arrow",
                                                "Right arrow",
                                                "Up arrow",
                                                "Down arrow",
                                                "Deploy units button",
                                                "Switch selection mode button",
                                                "Camera turn button",
                                                "Joystick"};

// Strict comparisons let neighbours share an edge: spans 0 to 100 and 100 to 200 do not overlap,
// as 100 < 100 is false.
bool overlap(const engine::ui::Rect &a, const engine::ui::Rect &b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class BattleLayout : public ::testing::TestWithParam<bool> {};

TEST_P(BattleLayout, NoInteractiveElementsOverlapAtAnySize) {
  const bool touch = GetParam();
  // The flag is static, so the mouse variant writes false rather than relying on what an earlier
  // battle left.
  scenario::Battle battle(std::string("25"),  // the longest level title
                          [touch] { game::Mobile::enabledOnThisDevice = touch; });
  ASSERT_TRUE(battle.loaded());
  // Has to precede the start, which builds buttons only for troop types stored as unlocked.
  battle.unlockEveryTroop();
  battle.stopWaves();
  battle.startBattle();
  battle.run(1.0);  // the start panel has faded; the deploy buttons exist

  std::vector<std::string> names = kBattleButtons;
  if (touch) names.insert(names.end(), kTouchButtons.begin(), kTouchButtons.end());
  engine::Object *list = battle.world().findByName("Character buttons");
  ASSERT_NE(list, nullptr);

  for (const Size size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    battle.engine().setScreenSize(size.width, size.height);
    battle.step();
    std::vector<std::pair<std::string, engine::ui::Rect>> rects;
    for (const std::string &name : names) {
      engine::Object *o = battle.world().findByName(name);
      ASSERT_NE(o, nullptr) << name;
      ASSERT_TRUE(o->shown()) << name;
      rects.emplace_back(name, o->get<engine::ui::RectLayout>()->screenRect());
    }
    for (engine::Object *button : list->children())
      rects.emplace_back("deploy button " + button->name(), button->get<engine::ui::RectLayout>()->screenRect());
    // Guards against an empty or short list: 12 names and 11 buttons make 23 rectangles, with the
    // 8 touch controls 31.
    ASSERT_GE(rects.size(), names.size() + 11) << "every troop has a deploy button";

    for (const auto &[name, r] : rects) {
      EXPECT_GE(r.x, 0) << name;
      EXPECT_GE(r.y, 0) << name;
      EXPECT_LE(r.x + r.width, size.width) << name;
      EXPECT_LE(r.y + r.height, size.height) << name;
    }
    // Starting j at i + 1 meets each pair once and none with itself: 23 rectangles give 253 pairs.
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j)
        EXPECT_FALSE(overlap(rects[i].second, rects[j].second)) << rects[i].first << " overlaps " << rects[j].first;
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutTouch, BattleLayout, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &p) { return p.param ? "Touch" : "Mouse"; });

}  // namespace

namespace {

// Every rectangle of a text under `root`, shown or not.
void textRects(engine::Object& root, const std::string& path, std::vector<std::pair<std::string, engine::ui::Rect>>& out) {
  // Goes down into each child whether or not it holds a text, so captions inside plain containers
  // are found; root itself is not tested.
  for (engine::Object* child : root.children()) {
    const std::string here = path + "/" + child->name();
    if (child->get<engine::ui::Text>() && child->shown())
      out.emplace_back(here, child->get<engine::ui::RectLayout>()->screenRect());
    textRects(*child, here, out);
  }
}

// Shared edges count as inside: in a window from 100 to 700 a text ending at 700 passes, one
// ending at 701 fails.
bool inside(const engine::ui::Rect& inner, const engine::ui::Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

TEST(SettingsLayout, EveryCaptionAndValueFitsTheWindowAndTheOpenTabIsMarked) {
  scenario::Battle battle(std::string("1"));
  ASSERT_TRUE(battle.loaded());
  battle.stopWaves();
  battle.step();
  engine::Object* settings = battle.world().findByName("Settings");
  ASSERT_NE(settings, nullptr);
  // Battle::call addresses the object Manager; these operations belong to the component on
  // Settings, so they are invoked here directly.
  auto call = [&](const std::string& op) {
    std::string error;
    EXPECT_TRUE(engine::invokeOperation(*settings, "Settings", op, {}, error)) << error;
  };
  call("openSettingsMenu");
  const std::vector<std::pair<std::string, std::string>> tabs = {{"GeneralPanelActive", "General tab"},
                                                                 {"MusicPanelActive", "Music tab"},
                                                                 {"LightningPanelActive", "Lighting tab"},
                                                                 {"CameraPanelActive", "Camera tab"}};
  for (const Size size : kSizes) {
    battle.engine().setScreenSize(size.width, size.height);
    for (const auto& [op, open] : tabs) {
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " + open);
      call(op);
      battle.step();
      engine::Object* window = battle.world().findByName("Window");
      ASSERT_NE(window, nullptr);
      const engine::ui::Rect frame = window->get<engine::ui::RectLayout>()->screenRect();
      std::vector<std::pair<std::string, engine::ui::Rect>> texts;
      textRects(*window, "Window", texts);
      // Without this an empty list would pass, as the loop below would have nothing to check.
      EXPECT_GT(texts.size(), 6u);
      for (const auto& [name, r] : texts) EXPECT_TRUE(inside(r, frame)) << name << " runs out of the window";

      // No colour is fixed here: the open tab only has to differ from each of the other three.
      const engine::Color marked = battle.world().findByName(open)->get<engine::ui::Image>()->color;
      for (const auto& [otherOp, other] : tabs) {
        if (other == open) continue;
        EXPECT_NE(battle.world().findByName(other)->get<engine::ui::Image>()->color, marked) << other;
      }
    }
  }
}

}  // namespace
