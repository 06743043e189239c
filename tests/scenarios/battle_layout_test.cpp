// The battle's interface at the screen sizes the game runs on: no two
// interactive elements overlap, with and without the touch controls, and each
// is on screen. Rectangles come from the layout.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "battle_harness.h"
#include "engine/ui/rect_layout.h"
#include "game/controls/mobile.h"

namespace {

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{800, 600}, {1280, 720}, {1920, 1080}, {2400, 1080}};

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

bool overlap(const engine::ui::Rect &a, const engine::ui::Rect &b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class BattleLayout : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { game::Mobile::enabledOnThisDevice = GetParam(); }
  void TearDown() override { game::Mobile::enabledOnThisDevice = false; }
};

TEST_P(BattleLayout, NoInteractiveElementsOverlapAtAnySize) {
  const bool touch = GetParam();
  scenario::Battle battle(std::string("25"));  // the longest level title
  ASSERT_TRUE(battle.loaded());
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
    ASSERT_GE(rects.size(), names.size() + 11) << "every troop has a deploy button";

    for (const auto &[name, r] : rects) {
      EXPECT_GE(r.x, 0) << name;
      EXPECT_GE(r.y, 0) << name;
      EXPECT_LE(r.x + r.width, size.width) << name;
      EXPECT_LE(r.y + r.height, size.height) << name;
    }
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j)
        EXPECT_FALSE(overlap(rects[i].second, rects[j].second)) << rects[i].first << " overlaps " << rects[j].first;
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutTouch, BattleLayout, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &p) { return p.param ? "Touch" : "Mouse"; });

}  // namespace
