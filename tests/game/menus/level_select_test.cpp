// The level map: level taps, the online button, the back key and the locks.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "game/core/preference_keys.h"
#include "game/menus/level_select_manager.h"
#include "game/menus/level_table.h"
#include "game/menus/menu_level_lock.h"
#include "menu_world.h"

namespace {

using menus_test::MenuWorld;
using Strings = std::vector<std::string>;

class LevelMap : public ::testing::Test {
 protected:
  void SetUp() override {
    w.addCamera();
    w.object("Level select")->add<game::levelselectmanager>();
    // The two level buttons stand ten units apart, on either side of the centre, so that each tap
    // hits one button only.
    for (int level : {7, 12}) w.addButton(game::levels::buttonName(level), {level == 7 ? -5.0f : 5.0f, 0, 0});
    w.addButton("multiplayer", {0, 0, -6});
    w.frames(1);
    w.requests().log.clear();  // the start's request to keep the screen awake
  }
  // The name must belong to an object already in the world, because the result of the search is
  // dereferenced at once.
  engine::Object& named(const char* name) { return *w.world().findByName(name); }
  MenuWorld w;
};

// The level is stored in the tap frame, but the load waits about 30 frames: nothing is requested
// after 28, and everything has happened after 31. The banner must be hidden before the advert is
// asked for.
TEST_F(LevelMap, ALevelTapWritesTheLevelAndLoadsTheBattleHalfASecondLater) {
  w.tap(named("MenuButton_07"));
  EXPECT_EQ(w.prefs().getString(game::keys::currentLevel), "7");
  EXPECT_EQ(named("MenuButton_07").localScale(), engine::Vec3(4.8f, 0.001f, 2.2f));
  w.frames(28);
  EXPECT_TRUE(w.requests().log.empty());
  w.frames(3);
  EXPECT_EQ(w.requests().log, (Strings{"hide banner", "advert"}));
  EXPECT_EQ(w.loaded(), Strings{"scene1"});
}

// The second tap comes 10 frames into the first wait, so "12" has replaced "7" before that wait
// runs out. Both taps together must give a single load of the battle.
TEST_F(LevelMap, TheLastLevelTappedBeforeTheLoadIsPlayed) {
  w.tap(named("MenuButton_07"));
  w.frames(10);
  w.tap(named("MenuButton_12"));
  w.frames(30);
  EXPECT_EQ(w.prefs().getString(game::keys::currentLevel), "12");
  EXPECT_EQ(w.loaded(), Strings{"scene1"});
}

// A level is stored beforehand so that the test can see whether the online button overwrites it.
TEST_F(LevelMap, MultiplayerLoadsTheOnlineMenuAndKeepsTheLevel) {
  w.prefs().setString(game::keys::currentLevel, "3");
  w.tap(named("multiplayer"));
  w.frames(31);
  EXPECT_EQ(w.prefs().getString(game::keys::currentLevel), "3");
  EXPECT_EQ(w.loaded(), Strings{"Start Menu"});
}

// The key is down for three frames, yet only one load may follow. The empty log shows that neither
// an advert nor a banner change was asked for.
TEST_F(LevelMap, BackHeldReturnsToTheMenuWithoutAdverts) {
  w.input().queueKey("escape", true);
  w.frames(3);
  w.input().queueKey("escape", false);
  w.frames(30);
  EXPECT_TRUE(w.requests().log.empty());
  EXPECT_EQ(w.loaded(), Strings{"menu"});
}

// Progress keys and the locks that are left shown: level n+1 opens only when level n holds 1.
struct LockCase {
  std::vector<std::pair<int, int>> saved;  // level, value of "SavedLevel" + level
  std::vector<int> open;                   // levels whose lock is gone
};

class Locks : public ::testing::TestWithParam<LockCase> {};

// Levels not listed in the case have no saved key and count as not won. The expected result is
// given as the open levels, so each remaining lock must still be shown.
TEST_P(Locks, FollowTheSavedLevels) {
  MenuWorld w;
  for (const auto& [level, value] : GetParam().saved) w.prefs().setInt(game::keys::savedLevel(level), value);
  engine::Object* map = w.object("Level locks");
  map->setShown(false);  // references first, then the component comes to life
  auto* locks = map->add<game::MenuLevelLock>();
  // The loop starts at 2 because level 1 has no lock: no earlier level could open it.
  for (int level = 2; level <= game::levels::count; ++level) locks->lock(level) = w.object("Lock " + std::to_string(level));
  map->setShown(true);
  w.frames(2);
  for (int level = 2; level <= game::levels::count; ++level) {
    const bool open = std::count(GetParam().open.begin(), GetParam().open.end(), level) > 0;
    EXPECT_EQ(locks->lock(level)->shownSelf(), !open) << "level " << level;
  }
}

// Only the exact value 1 opens the next level: level 4 holding 2 and level 5 holding -1 open
// nothing. Level 25 opens 26, while winning 26 has no further lock to open.
INSTANTIATE_TEST_SUITE_P(
    LevelMap, Locks,
    ::testing::Values(LockCase{{}, {}}, LockCase{{{3, 1}}, {4}}, LockCase{{{4, 2}}, {}}, LockCase{{{25, 1}}, {26}},
                      LockCase{{{26, 1}}, {}}, LockCase{{{1, 1}, {2, 1}, {5, -1}}, {2, 3}}));

// The component reads the saved levels when it starts, in the first frame. Level 2 is saved as won
// after that, so lock 3 stays shown for the rest of this visit.
TEST(LocksOnce, ProgressMadeLaterOpensNothingUntilTheNextVisitAndMissingLocksAreSkipped) {
  MenuWorld w;
  auto* locks = w.object("Level locks")->add<game::MenuLevelLock>();
  locks->lock(3) = w.object("Lock 3");
  w.frames(1);
  w.prefs().setInt(game::keys::savedLevel(2), 1);
  w.frames(2);
  EXPECT_TRUE(locks->lock(3)->shownSelf());
  locks->levelReached(1) = 1;  // level 2's lock is not set in this scene: nothing happens
  w.frames(1);
}

}  // namespace
