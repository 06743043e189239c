/*
 * Runs an EnemySpawner at 60 frames per second and records when and where its groups of seven
 * appear, then checks the result against the level table and the rules for choosing spawn
 * positions. The level is text under the preference key CurrentLevel, so makeSpawner writes it
 * before adding the component. A test lays out positions, makes the spawner, overrides fields if
 * it needs to, and then calls run, whose first step starts everything. The last two tests leave
 * waves aside and check which of five scenery groups a level leaves shown.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "game/campaign/enemy_spawner.h"
#include "game/campaign/environment_groups.h"

using namespace engine;
using game::EnemySpawner;

namespace {

// Counts the enemies of each group as they appear, with the frame and the spawn position used.
struct Spawned {
  // Game time read after the step in which the group was first seen, so it can trail the due
  // moment by up to a frame.
  double time;
  // Taken from the first of the seven units, which stands for the whole group.
  Vec3 position;
};

class WavesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = PreferenceStore::inMemory();
    PreferenceStore::setCurrent(store_.get());
    registry().add<EnemySpawner>("EnemySpawner");
    // Copies inherit the tag by which run finds them. The template itself stays out of that
    // search; otherwise a run with no waves would not come back empty.
    enemyTemplate_ = engine_.world().makeTemplateRoot("Enemy unit");
    enemyTemplate_->setTag("Enemy");
  }
  void TearDown() override { PreferenceStore::setCurrent(nullptr); }

  void addSpawnPositions(int n) {
    for (int i = 0; i < n; ++i) {
      Object* p = engine_.world().create("spawn " + std::to_string(i));
      p->setTag("Enemy spawn position");
      // The x coordinate encodes the index: three positions stand at 0, 10 and 20, so a recorded x
      // tells which one was used.
      p->setPosition({static_cast<float>(10 * i), 0, 100});
    }
  }
  EnemySpawner* makeSpawner(const std::string& level) {
    store_->setString("CurrentLevel", level);
    auto* s = engine_.world().create("Spawner")->add<EnemySpawner>();
    // All seven slots get the same template, so whichever slot a unit is made from, it is tagged
    // Enemy and gets counted.
    for (ObjectRef* t : {&s->enemy, &s->enemy2, &s->enemy3, &s->enemy4, &s->enemy5, &s->enemy6, &s->enemy7}) *t = enemyTemplate_;
    return s;
  }
  // Runs `seconds` of game time and lists every group: the time its first unit appeared.
  std::vector<Spawned> run(double seconds) {
    std::vector<Spawned> groups;
    size_t seen = 0;
    // Adding 0.5 rounds to the nearest frame: 1.02 s is 61.2 frames and runs 61.
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) {
      engine_.step(1.0 / 60);
      const auto enemies = engine_.world().findAllWithTag("Enemy");
      // New units are expected at the end of the list, so the scan starts at the count already
      // seen. The stride of seven yields one entry per group, and two groups in one frame would
      // give two. This relies on no enemy disappearing during a run.
      for (size_t k = seen; k < enemies.size(); k += 7) groups.push_back({engine_.clock().gameTime, enemies[k]->position()});
      EXPECT_EQ((enemies.size() - seen) % 7, 0u) << "groups come whole";
      seen = enemies.size();
    }
    return groups;
  }

  std::unique_ptr<PreferenceStore> store_;
  // Declared after the store, so it is destroyed first and the world goes away while the store
  // still exists.
  Engine engine_;
  Object* enemyTemplate_ = nullptr;
};

TEST_F(WavesTest, LevelOneSendsGroupsOfSevenOnItsTimeline) {
  addSpawnPositions(3);
  EnemySpawner* s = makeSpawner("1");
  // Half a second past the sixth group at 72 s, and well before a seventh could follow 13 s later.
  const auto groups = run(72.5);
  ASSERT_GE(groups.size(), 6u);
  const double expected[] = {1, 14, 27, 40, 59, 72};  // wave 2 starts 13 + 6 s after the fourth group
  // The tolerance is one frame, since a group can appear no sooner than the first frame after its
  // wait ends; the tiny extra absorbs rounding.
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(groups[i].time, expected[i], 1.0 / 60 + 1e-9) << "group " << i;
  EXPECT_FLOAT_EQ(groups[0].position.x, 0) << "the first group always at position 0";
  std::set<float> used;
  for (const auto& g : groups) used.insert(g.position.x);
  EXPECT_EQ(used, (std::set<float>{0, 10})) << "the last of three positions is never drawn";
  // The field doubles as the running wave size: level 1 starts with 4 groups and adds 1 per wave.
  EXPECT_EQ(s->startEnemyCount, 5) << "wave 2 has five groups";
  ASSERT_NE(s->enemyParent.get(), nullptr);
  EXPECT_EQ(s->enemyParent->name(), "Enemies");
  EXPECT_EQ(s->enemyParent->children().size(), groups.size() * 7);
}

TEST_F(WavesTest, NothingIsSentWhileTimeStandsStill) {
  addSpawnPositions(1);
  makeSpawner("1");
  // Five seconds of frames pass without game time, so the start wait must not advance.
  Time::setTimeScale(0);
  EXPECT_TRUE(run(5).empty());
  Time::setTimeScale(1);
  // The full one-second start wait still lies ahead, so 61 frames bring exactly one group and none
  // is caught up from the pause.
  EXPECT_EQ(run(1.02).size(), 1u);
}

TEST_F(WavesTest, TheLevelTableAsDesignedAndOutsideItTheSceneSettings) {
  struct Row {
    int level, groups;
    float wait;
    int waveWait, extra;
  };
  for (const Row& r : {Row{1, 4, 13.0f, 6, 1}, Row{7, 10, 10.0f, 4, 2}, Row{8, 10, 9.0f, 4, 2}, Row{16, 16, 5.0f, 3, 2},
                       Row{17, 17, 2.3f, 3, 2}, Row{18, 18, 4.5f, 2, 2}, Row{24, 24, 1.5f, 1, 2}, Row{26, 26, 1.0f, 1, 2}}) {
    const game::WaveSettings* w = game::waveSettingsForLevel(r.level);
    // Stops the test before the pointer is read if a level has no row.
    ASSERT_NE(w, nullptr) << r.level;
    EXPECT_EQ(w->startEnemyCount, r.groups) << r.level;
    EXPECT_FLOAT_EQ(w->spawnWait, r.wait) << r.level;
    EXPECT_EQ(w->waveWait, r.waveWait) << r.level;
    EXPECT_EQ(w->extraEnemiesPerWave, r.extra) << r.level;
  }
  // 27 lies past the last level checked above, 0 before the first, and the other two are not
  // numbers. In each case the lookup must leave the three hand-set fields alone.
  for (const char* level : {"27", "0", "", "abc"}) {
    EnemySpawner* s = makeSpawner(level);
    s->startEnemyCount = 2;
    s->spawnWait = 3;
    s->startWait = 4;
    s->SetEnemySpawnPropertiesForCurrentLevel();
    EXPECT_EQ(s->startEnemyCount, 2) << level;
    EXPECT_FLOAT_EQ(s->spawnWait, 3) << level;
    EXPECT_EQ(s->startWait, 4) << level;
  }
}

TEST_F(WavesTest, LevelSevenAddsTwoGroupsPerWave) {
  addSpawnPositions(2);
  EnemySpawner* s = makeSpawner("7");
  run(1.5);
  EXPECT_EQ(s->startEnemyCount, 10);
  // The first group leaves at 1 s. Ten waits of 10 s and a wave wait of 4 s put the second wave at
  // 105 s, and both runs together reach 106.5 s, so the size has grown from 10 to 12.
  run(10 * 10.0 + 4 + 1);  // the first wave of ten groups and its wave wait
  EXPECT_EQ(s->startEnemyCount, 12);
}

TEST_F(WavesTest, WithTwoPositionsEveryGroupComesFromTheFirst) {
  addSpawnPositions(2);
  makeSpawner("24");
  // Level 24 sends a group every 1.5 s after the first second, so 20 s hold 13 groups, all from
  // its first wave of 24.
  const auto groups = run(20);
  ASSERT_GT(groups.size(), 10u);
  // The random draw leaves out the last position, so with two there is just index 0 to draw.
  for (const auto& g : groups) EXPECT_FLOAT_EQ(g.position.x, 0);
}

TEST_F(WavesTest, PositionsInTurnChangeOnlyBetweenWaves) {
  addSpawnPositions(2);
  // An empty level has no table row, so the start does not overwrite the values set below.
  EnemySpawner* s = makeSpawner("");
  s->startEnemyCount = 2;
  s->spawnWait = 1;
  s->waveWait = 1;
  s->startWait = 1;
  s->randomSpawnPositions = false;
  const auto groups = run(1 + 2 + 1 + 2 + 1 + 2 + 0.5);
  ASSERT_GE(groups.size(), 6u);
  // Groups leave at 1 and 2 s, 4 and 5 s, 7 and 8 s. Each pair shares a position, the last
  // position is used here unlike in the random draw, and the third wave wraps round to the first.
  const float expectedX[] = {0, 0, 10, 10, 0, 0};
  for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(groups[i].position.x, expectedX[i]) << i;
}

TEST_F(WavesTest, ASceneWithoutSpawnPositionsSaysSoOnceAndSendsNothing) {
  std::vector<std::string> warnings;
  auto previous = log::setSink([&](LogLevel level, std::string_view m) {
    if (level == LogLevel::Warning) warnings.emplace_back(m);
  });
  makeSpawner("3");
  EXPECT_TRUE(run(30).empty());
  // Put back before the ASSERT below, which returns early on failure and would leave a sink that
  // refers to a destroyed vector.
  log::setSink(std::move(previous));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Enemy spawn position"), std::string::npos);
}

TEST(EnvironmentGroupsTest, GroupChosenForLevelsZeroToSixtyOne) {
  // Expected final group: 0 means untouched.
  const int expected[62] = {0, 1, 2, 3, 4, 5, 1, 3, 5, 4, 2,    // 0-10
                            1, 2, 3, 4, 5, 3, 4, 2, 5, 2,       // 11-20
                            1, 2, 3, 4, 5, 3, 4, 2, 5, 2,       // 21-30
                            1, 2, 3, 4, 5, 3, 4, 2, 5, 2,       // 31-40
                            1, 2, 3, 4, 5, 3, 4, 2, 5, 2,       // 41-50
                            1, 2, 3, 4, 5, 3, 4, 2, 5, 2, 0};   // 51-61
  for (int level = 0; level <= 61; ++level) {
    const int second = game::secondPassGroup(level);
    // The second pass wins where it names a group; zero means it has no say and the first pass
    // stands.
    const int final = second ? second : game::firstPassGroup(level);
    EXPECT_EQ(final, expected[level]) << "level " << level;
  }
}

TEST(EnvironmentGroupsTest, LevelNineteenShowsGroupFourThenFiveAndBadLevelsTouchNothing) {
  auto store = PreferenceStore::inMemory();
  Engine engine;
  PreferenceStore::setCurrent(store.get());
  const auto build = [&](const std::string& level) {
    store->setString("CurrentLevel", level);
    World& w = engine.world();
    std::vector<Object*> groups;
    for (int i = 0; i < 5; ++i) groups.push_back(w.create("group " + std::to_string(i + 1)));
    w.beginBuild();  // as in a scene load: the groups exist before the manager's created moment
    auto* m = w.create("EnvManager")->add<game::EnvManager>();
    ObjectRef* refs[] = {&m->env1, &m->env2, &m->env3, &m->env4, &m->env5};
    // The references must be filled before endBuild and activate, since activation is when the
    // manager reads the level and switches the groups.
    for (int i = 0; i < 5; ++i) *refs[i] = groups[static_cast<size_t>(i)];
    w.endBuild();
    w.activate(&m->object());
    std::vector<bool> shown;
    for (Object* g : groups) shown.push_back(g->shownSelf());
    w.clearScene();
    return shown;
  };
  // Just the final state is visible: group five alone, with nothing left of group four.
  EXPECT_EQ(build("19"), (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(build("6"), (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(build("26"), (std::vector<bool>{false, false, true, false, false}));
  // All five groups start out shown, so five times true means the manager changed none.
  for (const char* level : {"0", "61", "", "x"}) EXPECT_EQ(build(level), std::vector<bool>(5, true)) << level;
  // The store is local, so the global pointer is dropped before it is destroyed.
  PreferenceStore::setCurrent(nullptr);
}

}  // namespace
