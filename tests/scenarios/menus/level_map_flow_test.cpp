// The game's own level map: which locks show, which taps count, and the start of a battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "game/menus/now_loading.h"
#include "menu_flow.h"

namespace {

using menus_flow::MenuFlow;

// Pads to two digits as the scene's names do: 2 gives "Lock 02" and 26 gives "Lock 26".
std::string lockName(int level) {
  char name[16];
  std::snprintf(name, sizeof name, "Lock %02d", level);
  return name;
}

// The rule behind the cases is that a stored 1 for level n opens level n + 1. `open` lists the
// opened levels, not the won ones.
struct LockCase {
  const char* what;
  std::vector<std::pair<int, int>> saved;  // level, value of "SavedLevel" + level
  std::vector<int> open;                   // levels 2..26 whose lock is gone
};

class LevelMapLocks : public ::testing::TestWithParam<LockCase> {};

TEST_P(LevelMapLocks, FollowTheWonLevels) {
  MenuFlow f("levelselect");
  // Preferences go in before start(), so the map finds them when its scene loads.
  for (const auto& [level, value] : GetParam().saved) f.prefs().setInt("SavedLevel" + std::to_string(level), value);
  ASSERT_TRUE(f.start());
  f.run(0.1);
  for (int level = 2; level <= 26; ++level) {
    const engine::Object* lock = f.find(lockName(level));
    ASSERT_NE(lock, nullptr) << lockName(level);
    const auto& open = GetParam().open;
    // A lock must show exactly when its level is missing from `open`. Each case thus checks all 25
    // locks, including those that have to stay.
    EXPECT_EQ(lock->shownSelf(), std::find(open.begin(), open.end(), level) == open.end()) << lockName(level);
  }
}

// Level 26 is included although no level follows it, so 26 stored wins open the 25 levels of
// levels2To26.
std::vector<std::pair<int, int>> everyLevelWon() {
  std::vector<std::pair<int, int>> all;
  for (int level = 1; level <= 26; ++level) all.emplace_back(level, 1);
  return all;
}

std::vector<int> levels2To26() {
  std::vector<int> all;
  for (int level = 2; level <= 26; ++level) all.push_back(level);
  return all;
}

// Winning level 3 alone opens 4 and leaves 2 and 3 locked, so a lock depends on the level just
// before it and not on the highest win. A stored 2 does not count as a win. The labels become part
// of the test names, where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    SavedLevels, LevelMapLocks,
    ::testing::Values(LockCase{"fresh", {}, {}}, LockCase{"third_won", {{3, 1}}, {4}},
                      LockCase{"two_is_not_won", {{4, 2}}, {}}, LockCase{"twentyfifth_won", {{25, 1}}, {26}},
                      LockCase{"last_opens_nothing", {{26, 1}}, {}},
                      LockCase{"all_won", everyLevelWon(), levels2To26()}),
    [](const ::testing::TestParamInfo<LockCase>& c) { return std::string(c.param.what); });

TEST(LevelMapFlow, ALockedLevelsLockCatchesTheTapAndAnOpenLevelTakesIt) {
  MenuFlow f("levelselect");
  ASSERT_TRUE(f.start());
  f.frame();
  // tap() returns true because the press was sent to the button's screen point. It does not say
  // which object there received it.
  ASSERT_TRUE(f.tap("MenuButton_02"));
  // A full second is twice the delay of a battle start, so a load set off by the tap would have
  // happened by the checks below.
  f.run(1);
  EXPECT_EQ(f.prefs().getString("CurrentLevel"), "");
  EXPECT_EQ(f.scene(), "levelselect");
  ASSERT_TRUE(f.tap("MenuButton_01"));
  EXPECT_EQ(f.prefs().getString("CurrentLevel"), "1");
}

// The 0.4 s and 0.2 s runs bracket the delay: after the first the map must still be active with no
// load attempted, and after both, 0.6 s in all, the attempt must have been made.
TEST(LevelMapFlow, ALevelTapWritesItsNumberAndStartsTheBattleHalfASecondLater) {
  MenuFlow f("levelselect");
  f.prefs().setInt("SavedLevel6", 1);
  ASSERT_TRUE(f.start());
  f.frame();
  ASSERT_TRUE(f.tap("MenuButton_07"));
  EXPECT_EQ(f.prefs().getString("CurrentLevel"), "7");
  // The level is stored and the button pressed flat by the time of the release frame, well before
  // the scene changes.
  EXPECT_EQ(f.find("MenuButton_07")->localScale(), engine::Vec3(4.8f, 0.001f, 2.2f));
  f.run(0.4);
  EXPECT_EQ(f.scene(), "levelselect");
  EXPECT_FALSE(f.logged("scene1"));
  f.run(0.2);
  // The battle scene is still being built: until it loads, the asked-for load must be of it.
  if (f.scene() != "scene1") {
    EXPECT_TRUE(f.logged("scene 'scene1' was not loaded; staying in 'levelselect'"));
  }
}

TEST(LevelMapFlow, BackHeldReturnsToTheMenu) {
  MenuFlow f("levelselect");
  ASSERT_TRUE(f.start());
  // The key is never released, so holding it is enough to leave the map.
  f.setBackKey(true);
  f.run(0.6);
  EXPECT_EQ(f.scene(), "menu");
}

// The online button leads to a scene that this build may not hold: a failed load must not leave the
// player behind the opaque loading plane.
TEST(LevelMapFlow, AMissingSceneFadesTheLoadingPlaneBackAndTellsThePlayer) {
  // Declared before the MenuFlow so that it is destroyed after it: the session reads its scenes
  // from this folder, including the battle loaded at the end.
  menus_flow::AssetsCopy assets;
  assets.removeScene("Start Menu");
  MenuFlow f("levelselect", assets.root().string());
  ASSERT_TRUE(f.start());
  f.frame();
  engine::Object* button = f.find("multiplayer");
  ASSERT_NE(button, nullptr);
  // The resting scale and the plane's position are recorded before the tap, since both change
  // during the press and the fade.
  const engine::Vec3 scale = button->localScale();
  engine::ObjectRef plane = f.find("Loading screen");
  ASSERT_TRUE(plane);
  const engine::Vec3 outOfView = plane->position();

  ASSERT_TRUE(f.tap("multiplayer"));
  // Long enough for the delayed load to be tried and to fail. The further second below gives the
  // plane time to fade back.
  f.run(0.6);
  ASSERT_EQ(f.scene(), "levelselect");
  f.run(1);
  EXPECT_EQ(f.scene(), "levelselect");
  // alpha() gives -1 for an object without a renderer, so 0 means a renderer that is fully
  // transparent.
  EXPECT_EQ(menus_flow::alpha(*plane), 0) << "the fade returns";
  EXPECT_EQ(plane->position(), outOfView);
  EXPECT_EQ(button->localScale(), scale) << "the button comes up again";
  const engine::Object* notice = plane->get<game::nowLoading>()->notice.get();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->shownSelf()) << "the player is told";

  // A second load has to work after the failed one, which would not happen if the failure left the
  // loading state busy or the plane in the way of taps.
  ASSERT_TRUE(f.tap("MenuButton_01"));
  f.run(1);
  EXPECT_EQ(f.scene(), "scene1") << "the level map still works";
}

}  // namespace
