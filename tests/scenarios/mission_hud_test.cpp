// The battle's panels tell the player the mission, its progress and why the battle ended.
#include <gtest/gtest.h>

#include <string>

#include "battle_harness.h"
#include "engine/ui/text.h"
#include "game/campaign/mission_hud.h"

namespace {

// A missing object is recorded as a failure here, yet the caller goes on with an empty string. An
// object without a Text gives an empty string too, with no failure of its own, so callers should
// compare with a text that isn't empty.
std::string textOf(scenario::Battle& b, const std::string& path) {
  engine::Object* o = b.world().findByPath(path);
  EXPECT_NE(o, nullptr) << path;
  auto* t = o ? o->get<engine::ui::Text>() : nullptr;
  return t ? t->text : "";
}

struct MissionCase {
  bool castle;
  // Zero means that the mission has no such goal. With no castle either, as in the last case, both
  // texts are empty.
  int kills, seconds;
  const char* progress;  // with 7 kills after 12.5 seconds
  const char* victory;
};

class MissionTexts : public ::testing::TestWithParam<MissionCase> {};

TEST_P(MissionTexts, ProgressAndVictoryNameTheGoals) {
  const MissionCase& c = GetParam();
  engine::Engine engine;  // the kill count is class-wide within one game
  game::Manager m;
  m.destroyCastle = c.castle;
  m.killEnemies = c.kills;
  m.timeSeconds = c.seconds;
  // The expected texts show this as 12, without the fraction.
  m.time = 12.5f;
  game::Manager::enemiesKilled = 7;
  // A castle mission is won with the castle at zero. The other missions leave it standing, so
  // their victory text has to come from the kills or the time.
  m.enemyCastleStrength = c.castle ? 0 : 100;
  EXPECT_EQ(game::MissionHud::progressText(m), c.progress);
  EXPECT_EQ(game::MissionHud::victoryText(m), c.victory);
}

// A castle goal with a time limit shows both in its progress, but its victory names the castle
// alone. With kills and time together, progress puts the kills first and victory puts the time
// first.
INSTANTIATE_TEST_SUITE_P(
    Missions, MissionTexts,
    ::testing::Values(MissionCase{true, 0, 0, "Destroy the enemy castle", "The enemy castle has fallen."},
                      MissionCase{true, 0, 60, "Destroy the enemy castle     Time: 12 / 60 s", "The enemy castle has fallen."},
                      MissionCase{false, 35, 0, "Kills: 7 / 35", "You killed 35 enemies."},
                      MissionCase{false, 5, 0, "Kills: 5 / 5", "You killed 5 enemies."},  // the count stops at the goal
                      MissionCase{false, 0, 90, "Time: 12 / 90 s", "You held out for 90 seconds."},
                      MissionCase{false, 42, 90, "Kills: 7 / 42     Time: 12 / 90 s",
                                  "You held out for 90 seconds and killed 42 enemies."},
                      MissionCase{false, 0, 0, "", ""}));

TEST(MissionHud, ATimeMissionSaysWhatWasWonAndKeepsTheGoldWarningOffTheEndPanel) {
  scenario::Battle battle(std::string("5"));  // hold out for 90 seconds
  ASSERT_TRUE(battle.loaded());
  battle.stopWaves();
  battle.step();
  EXPECT_EQ(textOf(battle, "Canvas/Start panel/Title"), "Battle at least 90 seconds.");
  EXPECT_FALSE(battle.world().findByPath("Canvas/Start panel/Hints")->shownSelf()) << "the hints are for the first level";
  battle.startBattle();
  // Long frames keep the 91 s of battle cheap: 30 s takes about 300 frames instead of 1800 at 1/60
  // s.
  battle.setFrame(0.1);
  battle.run(30);
  EXPECT_EQ(textOf(battle, "Canvas/Game panel/Mission progress"), "Time: 30 / 90 s");
  // 30 + 61 = 91 s, one second past the goal of 90.
  battle.run(61);
  ASSERT_TRUE(game::Manager::victory);
  EXPECT_EQ(textOf(battle, "Canvas/Victory panel/Reason"), "You held out for 90 seconds.");

  // A press on the field with too little gold would show the warning over the end panel.
  battle.setFrame(1.0 / 60);
  engine::Object* warning = battle.world().findByPath("Canvas/Game panel/gold warning");
  ASSERT_NE(warning, nullptr);
  // With no gold at all, no troop can be paid for, whatever the chosen one costs.
  game::CharacterManager::gold = 0;
  battle.click({640, 300});
  EXPECT_FALSE(warning->shown());
}

TEST(MissionHud, TheFirstLevelShowsTheControlHintsAndDefeatSaysWhy) {
  scenario::Battle battle(std::string("1"));
  ASSERT_TRUE(battle.loaded());
  battle.stopWaves();
  battle.step();
  EXPECT_EQ(textOf(battle, "Canvas/Start panel/Title"), "Destroy castle of the opponent");
  EXPECT_TRUE(battle.world().findByPath("Canvas/Start panel/Hints")->shownSelf());
  battle.startBattle();
  // The battle is lost by giving up, not by a fallen castle, and the panel must name that cause.
  battle.call("Manager", "surrender");
  battle.step(2);
  EXPECT_EQ(textOf(battle, "Canvas/Game over panel/Reason"), "You gave up the battle.");
}

}  // namespace
