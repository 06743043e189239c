// From the level map into a battle that carries the battle menus (title, flag, pause), on a small
// battle scene of the test's own so that the way in is checked whatever the campaign scene holds.
#include <gtest/gtest.h>

#include "engine/core/binding.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/text.h"
#include "menu_flow.h"

namespace {

using menus_flow::AssetsCopy;
using menus_flow::MenuFlow;

// SetUp stores this as "scene1", the scene the level map loads for a battle. The paths used below
// begin with "BattleMenus", so the object made from the template must be found under that name.
constexpr const char* kBattleWithMenus = R"({"objects": [
  {"name": "Main Camera", "position": [0, 20, 0], "rotation": [90, 0, 0],
   "components": [{"type": "Camera", "isMain": true}]},
  {"template": "BattleMenus"}
]})";

// Each name must match an object under "BattleMenus/Flags", because shownFlags dereferences every
// lookup. The order here is the order of its result.
constexpr const char* kFlags[] = {"sweden", "belgium", "holland", "italy", "germany",
                                  "france", "uk",      "spain",   "russia", "usa"};

// The assets copy is a member and each MenuFlow is a local of the test body. The scene is
// therefore written before a session starts, and the folder is removed only after the session has
// ended.
class BattleMenusFlow : public ::testing::Test {
 protected:
  void SetUp() override { assets.writeScene("scene1", kBattleWithMenus); }

  std::string title(MenuFlow& f) { return f.find("BattleMenus/Menu canvas/Level title")->get<engine::ui::Text>()->text; }
  // The names of the flags shown, in field order.
  std::vector<std::string> shownFlags(MenuFlow& f) {
    std::vector<std::string> shown;
    for (const char* flag : kFlags)
      if (f.find(std::string("BattleMenus/Flags/") + flag)->shownSelf()) shown.emplace_back(flag);
    return shown;
  }
  engine::Object* pausePanel(MenuFlow& f) { return f.find("BattleMenus/Menu canvas/Pause panel"); }
  float timeScale(MenuFlow& f) { return f.session().engine().clock().timeScale; }
  // The key is down for one frame and up for the next. The second frame matters: it lets the game
  // see the release, so that a later call counts as a new press.
  void pressBack(MenuFlow& f) {
    f.setBackKey(true);
    f.frame();
    f.setBackKey(false);
    f.frame();
  }

  AssetsCopy assets;
};

TEST_F(BattleMenusFlow, ATapOnLevelSevenOpensTheBattleTitledUKWithTheUKFlag) {
  MenuFlow f("levelselect", assets.root().string());
  // Winning level 6 is what removes the lock from level 7. Without it the lock would catch the
  // tap.
  f.prefs().setInt("SavedLevel6", 1);
  ASSERT_TRUE(f.start());
  f.frame();
  ASSERT_TRUE(f.tap("MenuButton_07"));
  // The load follows the tap by half a second, and 0.6 s leaves a margin of six frames.
  f.run(0.6);
  ASSERT_EQ(f.scene(), "scene1");
  f.frame();
  EXPECT_EQ(title(f), "UK");
  EXPECT_EQ(shownFlags(f), std::vector<std::string>{"uk"});
}

// Levels 7 and 12 share the UK flag, so it is the title and "CurrentLevel" that tell which of them
// is played.
TEST_F(BattleMenusFlow, OfTwoTapsWithinHalfASecondTheLaterLevelIsPlayedAndTheBattleLoadsOnce) {
  MenuFlow f("levelselect", assets.root().string());
  f.prefs().setInt("SavedLevel6", 1);
  f.prefs().setInt("SavedLevel11", 1);
  ASSERT_TRUE(f.start());
  f.frame();
  ASSERT_TRUE(f.tap("MenuButton_07"));
  f.run(0.2);
  ASSERT_TRUE(f.tap("MenuButton_12"));
  // By now about 0.63 s have passed since the first tap's release but only 0.4 s since the
  // second's. The battle has thus loaded on the first tap's delay, with the level the second one
  // wrote.
  f.run(0.4);
  ASSERT_EQ(f.scene(), "scene1");
  f.frame();
  EXPECT_EQ(f.prefs().getString("CurrentLevel"), "12");
  EXPECT_EQ(title(f), "MANCHESTER");
  EXPECT_EQ(shownFlags(f), std::vector<std::string>{"uk"});

  // A load of its own for the second tap would fall due about 0.1 s from here. It would destroy
  // this object and empty the reference, so one still set after a second proves there was a single
  // load.
  engine::ObjectRef battle = f.find("BattleMenus");
  f.run(1);
  EXPECT_TRUE(battle) << "the second tap's load was ended by the first";
}

TEST_F(BattleMenusFlow, BackPausesOnlyWhileTheBattleRuns) {
  MenuFlow f("scene1", assets.root().string());
  ASSERT_TRUE(f.start());
  f.frame();
  // This small scene has no start panel, so time runs from the outset. Both checks are
  // preconditions: back must find a running battle and a closed panel.
  ASSERT_EQ(timeScale(f), 1);
  ASSERT_FALSE(pausePanel(f)->shownSelf());

  pressBack(f);
  EXPECT_EQ(timeScale(f), 0);
  EXPECT_TRUE(pausePanel(f)->shownSelf());
  // Frames go on while the time scale is 0, so this shows that the pause holds instead of lapsing.
  f.run(1);
  EXPECT_EQ(timeScale(f), 0);

  std::string error;
  ASSERT_TRUE(engine::invokeOperation(*f.find("BattleMenus"), "levelmenu", "gameContinue", {}, error)) << error;
  f.frame();
  EXPECT_EQ(timeScale(f), 1);
  EXPECT_FALSE(pausePanel(f)->shownSelf());

  // As at the start panel, a victory or a defeat: time stands, and back does nothing.
  f.session().engine().clock().timeScale = 0;
  pressBack(f);
  EXPECT_FALSE(pausePanel(f)->shownSelf());
}

// Uses the game's own assets, where the menus object is called "Battle menus", with a space. A
// scene that does not load, or has no such object, skips the test.
TEST(CampaignBattleMenus, TheStartPanelIgnoresBack) {
  MenuFlow f("scene1");
  f.prefs().setString("CurrentLevel", "7");
  if (!f.start()) GTEST_SKIP() << "the campaign battle scene does not load yet";
  f.frame();
  engine::Object* panel = f.find("Battle menus/Menu canvas/Pause panel");
  if (!panel) GTEST_SKIP() << "the campaign battle scene carries no battle menus yet";
  // The standing clock is what makes back do nothing. If time ran here, the key press would test
  // something else.
  ASSERT_EQ(f.session().engine().clock().timeScale, 0) << "the battle opens on its start panel";
  f.setBackKey(true);
  f.frame();
  f.setBackKey(false);
  f.frame();
  EXPECT_FALSE(panel->shownSelf());
  EXPECT_EQ(f.find("Battle menus/Menu canvas/Level title")->get<engine::ui::Text>()->text, "UK");
}

}  // namespace
