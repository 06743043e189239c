// The battle manager's mission rules and texts.
#include <gtest/gtest.h>

#include "campaign_test_support.h"
#include "game/campaign/level_missions.h"

namespace {

using campaign_test::CampaignFixture;

class ManagerTest : public CampaignFixture {
 protected:
  // Fields are set after the component is added and no frame is stepped, so the tests call the
  // rules directly on known values. Managers made in a loop pile up in the world without affecting
  // one another.
  game::Manager* makeManager(bool destroyCastle, int kills, int seconds) {
    engine::Object* o = world().create("Manager");
    auto* m = o->add<game::Manager>();
    m->destroyCastle = destroyCastle;
    m->killEnemies = kills;
    m->timeSeconds = seconds;
    return m;
  }
};

TEST_F(ManagerTest, StatesTheMission) {
  struct Case {
    bool castle;
    int kills, seconds;
    std::string text;
  };
  // The castle flag outranks the numbers, which then go unmentioned. Two positive numbers give a
  // list, one gives a plain sentence, and zero or a negative number counts as not set.
  for (const Case& c : {Case{true, 5, 5, "Destroy castle of the opponent"},
                        Case{false, 10, 60, "- Kill 10 enemies. \n- Battle at least 60 seconds."},
                        Case{false, 10, 0, "Kill 10 enemies."}, Case{false, 0, 60, "Battle at least 60 seconds."},
                        Case{false, -1, -1, "No mission"}}) {
    EXPECT_EQ(makeManager(c.castle, c.kills, c.seconds)->missionText(), c.text);
  }
}

TEST_F(ManagerTest, DecidesVictoryByTheFirstRuleThatHolds) {
  struct Case {
    bool castle;
    int kills, seconds;
    float enemyStrength;
    int killed;
    float time;
    bool won;
  };
  // Time must be strictly exceeded, so 60 fails and 60.01 wins, while kills need only be reached.
  // With both set, both must hold: 10 kills at 30 s or 9 at 61 s are not enough. With nothing set
  // there is no victory, even at castle strength 0.
  for (const Case& c : {Case{true, 0, 0, 0, 0, 0, true}, Case{true, 0, 0, 1, 0, 100, false},
                        Case{true, 0, 60, 1, 0, 60.01f, true},  // castle plus time: the time alone wins
                        Case{false, 10, 60, 1, 10, 30, false}, Case{false, 10, 60, 1, 10, 60, false},
                        Case{false, 10, 60, 1, 10, 60.01f, true}, Case{false, 10, 60, 1, 9, 61, false},
                        Case{false, 0, 60, 1, 0, 60, false}, Case{false, 0, 60, 1, 0, 60.01f, true},
                        Case{false, 10, 0, 1, 13, 1, true}, Case{false, 10, 0, 1, 9, 1000, false},
                        Case{false, 0, 0, 0, 1000, 1000, false}}) {
    game::Manager* m = makeManager(c.castle, c.kills, c.seconds);
    m->enemyCastleStrength = c.enemyStrength;
    m->time = c.time;
    game::Manager::enemiesKilled = c.killed;
    EXPECT_EQ(m->missionAccomplished(), c.won)
        << c.castle << " " << c.kills << " " << c.seconds << " killed " << c.killed << " at " << c.time;
  }
}

TEST_F(ManagerTest, SumsOnlyPartsWithLivesLeft) {
  makePart("Enemy Castle", {0, 0, 0}, 100);
  makePart("Enemy Castle", {1, 0, 0}, -20);
  makePart("Player Castle", {2, 0, 0}, 99.9f);
  game::Manager* m = makeManager(true, 0, 0);
  m->GetCastleStrength();
  // The part at -20 adds nothing; a plain sum would give 80.
  EXPECT_FLOAT_EQ(m->enemyCastleStrength, 100);
  EXPECT_FLOAT_EQ(m->playerCastleStrength, 99.9f);
}

TEST_F(ManagerTest, TheLevelTableSetsTheMissionOfTheCurrentLevelOnly) {
  struct Case {
    std::string level;
    int kills;
  };
  // Level 2 takes the second entry, and "02" is read as the same number. The manager keeps its own
  // 7 when the level is past the two entries or not a number.
  for (const Case& c : {Case{"2", 40}, Case{"02", 40}, Case{"", 7}, Case{"3", 7}, Case{"x", 7}}) {
    SCOPED_TRACE(c.level);
    prefs_->setString("CurrentLevel", c.level);
    // The bracket holds back the created moment until both components exist and their fields are
    // filled; activate then lets the table reach the manager.
    world().beginBuild();
    engine::Object* o = world().create("Manager");
    auto* m = o->add<game::Manager>();
    m->killEnemies = 7;
    o->add<game::LevelMissions>()->missions = {{.destroyCastle = true}, {.killEnemies = 40}};
    world().endBuild();
    world().activate(o);
    EXPECT_EQ(m->killEnemies, c.kills);
    world().clearScene();
  }
}

}  // namespace
