// Whole campaign battles in the scene "scene1": missions won and lost, and what gets recorded.
#include <gtest/gtest.h>

#include "battle_harness.h"
#include "game/core/arrow.h"
#include "engine/data/world_dump.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"
#include "game/campaign/shop.h"

namespace {

using engine::Vec3;
using scenario::Battle;

// The tests lower the castles' lives so that a battle is decided in seconds.
void weaken(Battle& b, const std::string& tag, float lives) {
  // Sets the lives of each part, not of the castle as a whole: with five parts, 20 lives each
  // leave 100 to fight through.
  for (game::Castle* c : b.parts(tag)) c->lives = lives;
}

TEST(BattleScene, LoadsWithEverythingThePartsLookUp) {
  Battle b("1");
  ASSERT_TRUE(b.loaded());
  // Unlocks are read when the start builds the buttons, so they are stored first; otherwise the
  // lists would hold only the types unlocked already and the counts below would fail.
  b.unlockEveryTroop();
  b.startBattle();
  EXPECT_EQ(b.parts("Player Castle").size(), 5u);
  EXPECT_EQ(b.parts("Enemy Castle").size(), 5u);
  game::Manager& m = b.manager();
  EXPECT_TRUE(m.destroyCastle) << "level 1 is a castle mission";
  // A reference converts to false while it is empty, so these lines fail for a part that was not
  // found in the scene.
  EXPECT_TRUE(m.playerCastleStrengthText && m.enemyCastleStrengthBar && m.GamePanel && m.VictoryMenu && m.GameOverMenu);
  EXPECT_TRUE(m.miniMapCamera && m.missionPanel && m.showHideUnitsButton && m.showHideMinimapButton);
  EXPECT_TRUE(game::Manager::StartMenu);
  game::CharacterManager& army = b.army();
  EXPECT_TRUE(army.goldText && army.goldWarning && army.addedGoldText && army.characterList && army.characterList2);
  EXPECT_TRUE(army.selectButton && army.bombLoadingBar && army.bombButton && army.bombRange && army.characterParent);
  EXPECT_TRUE(game::CharacterManager::target);
  EXPECT_GE(army.troops.size(), 12u);
  EXPECT_EQ(b.world().findByPath("Canvas/Start panel/Mission/Mission text")->get<engine::ui::Text>()->text,
            "Destroy castle of the opponent");
  // Eleven buttons in the first list, the rest in the second.
  EXPECT_EQ(army.characterList->children().size(), 11u);
  EXPECT_EQ(army.characterList2->children().size(), army.troops.size() - 11);
  EXPECT_EQ(army.characterList->children().front()->name(), "0");
}


// After the start panel has faded, so that taps reach the battlefield.
void startAndFade(Battle& b) {
  b.startBattle();
  b.run(0.5);
}

TEST(BattleScene, TheMinimapStaysHiddenUntilSwitchedOn) {
  Battle b("1");
  startAndFade(b);
  EXPECT_FALSE(b.shown("Canvas/Start panel"));
  EXPECT_TRUE(b.shown("Canvas/Game panel"));
  EXPECT_FALSE(b.shown("Canvas/Game panel/Minimap"));
  b.call("Manager", "showHideMinimap");
  b.step();
  EXPECT_TRUE(b.shown("Canvas/Game panel/Minimap"));
  EXPECT_EQ(b.world().findByPath("Canvas/Game panel/Show/hide minimap/Label"), nullptr)
      << "names with a slash are reached by look-up, not by path";
  EXPECT_EQ(b.world().findByName("Show/hide minimap")->findChild("Label")->get<engine::ui::Text>()->text, "-");
}

// Five swordsmen before a crumbling enemy castle win a castle mission.
void winCastleMission(Battle& b) {
  b.stopWaves();  // the first group would meet the swordsmen at the gate
  startAndFade(b);
  weaken(b, "Enemy Castle", 20);
  // The points lie 6.5 apart in z. Each deploy spends 100 gold and, through its tap, two frames,
  // so the first swordsman is on the field before the last is bought.
  for (float z : {-13.0f, -6.5f, 0.0f, 6.5f, 13.0f}) b.deploy(0, {48, 0, z});
  // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own checks.
  ASSERT_EQ(b.world().findAllWithTag("Knight").size(), 5u) << "500 gold buys five swordsmen";
  // Gives up after 1800 frames, 30 seconds at 60 a second, so a battle that stalls ends in a
  // failed check and not in an endless loop.
  for (int i = 0; i < 60 * 30 && !game::Manager::victory; ++i) b.step();
  b.step();
}

TEST(BattleScene, ACastleMissionIsWonAndRecordedOnlyForALevelWrittenAsTheLevelMapWritesIt) {
  // One start of a castle mission: the stored level text, with nullopt for an absent key, the
  // preference it might write, and whether that key is expected afterwards.
  struct Case {
    std::optional<std::string> level;
    std::string key;
    bool recorded;
  };
  // "05" names level 5 as a number but differs from the text "5", and that is enough to keep the
  // win from being recorded.
  for (const Case& c : {Case{"1", "SavedLevel1", true}, Case{"05", "SavedLevel5", false},
                        Case{std::nullopt, "SavedLevel0", false}}) {
    SCOPED_TRACE(c.level.value_or("absent"));
    Battle b(c.level);
    b.manager().destroyCastle = true;  // level 5 holds out, level 0 keeps the scene's own mission
    winCastleMission(b);
    EXPECT_TRUE(game::Manager::victory);
    EXPECT_FALSE(game::Manager::gameOver);
    EXPECT_TRUE(b.shown("Canvas/Victory panel"));
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(b.prefs().hasKey(c.key), c.recorded);
    if (c.recorded) {
      EXPECT_EQ(b.prefs().getInt(c.key), 1);
    }
    int savedKeys = 0;
    // rfind with position 0 matches only at the start of the key. Counting by prefix also catches
    // a win stored under another spelling, such as SavedLevel05.
    for (const auto& e : b.prefs().entries()) savedKeys += e.key.rfind("SavedLevel", 0) == 0;
    EXPECT_EQ(savedKeys, c.recorded ? 1 : 0);
    // The text is joined on unchanged: "05" gives scene05 and an absent level gives plain scene.
    EXPECT_EQ(b.manager().currentLevel, "scene" + c.level.value_or(""));
  }
}

TEST(BattleScene, AnEnemyGroupAtTheGateTakesAWeakenedCastle) {
  Battle b("2");
  b.stopWaves();
  startAndFade(b);
  weaken(b, "Player Castle", 5);
  b.placeEnemies(scenario::enemyGroup(), {-45, 0, 0});
  // Allows 3600 frames, a minute of battle; running out leaves gameOver false and the check below
  // fails.
  for (int i = 0; i < 60 * 60 && !game::Manager::gameOver; ++i) b.step();
  b.step();
  EXPECT_TRUE(game::Manager::gameOver);
  EXPECT_FALSE(game::Manager::victory);
  EXPECT_TRUE(b.shown("Canvas/Game over panel"));
  EXPECT_FALSE(b.shown("Canvas/Victory panel"));
  EXPECT_FLOAT_EQ(b.manager().playerCastleStrength, 0);
  EXPECT_FALSE(b.prefs().hasKey("SavedLevel2"));
}

TEST(BattleScene, AKillMissionIsWonInTheFrameTheLastNeededEnemyDies) {
  Battle b("4");
  b.stopWaves();
  startAndFade(b);
  const int goal = b.manager().killEnemies;
  // The mission must be a pure kill mission, with neither castle nor time to decide it, and needs
  // two enemies or more so that one can be held back.
  ASSERT_GT(goal, 1);
  ASSERT_FALSE(b.manager().destroyCastle);
  ASSERT_LE(b.manager().timeSeconds, 0);
  // All but one in a block the bomb covers, the last far away. The bomb goes off where the tap's
  // ray first meets something: on the front row's bodies, up to two metres high, not on the
  // ground under the tapped point. So the block is wide and shallow as the camera sees it, and
  // the tap aims at the middle of its front row.
  ASSERT_LE(goal - 1, 36);
  // Rows of nine, 0.9 apart: i = 10 stands in column 1, row 1, at x -2.7 and z 0.9. The limit of
  // 36 keeps the block to four rows, no deeper than z 2.7.
  for (int i = 0; i < goal - 1; ++i)
    b.placeEnemies({"Enemy swordsman"},
                   {static_cast<float>(i % 9) * 0.9f - 3.6f, 0, static_cast<float>(i / 9) * 0.9f});
  // Far from the block, so the first bomb leaves exactly one kill missing.
  b.placeEnemies({"Enemy swordsman"}, {25, 0, 15});
  b.step();
  b.call("CharacterManager", "placeBomb");
  b.tap({0, 0, 0});
  b.step(2);
  EXPECT_EQ(game::Manager::enemiesKilled, goal - 1);
  EXPECT_FALSE(game::Manager::victory);
  b.call("CharacterManager", "placeBomb");
  const engine::Vec3 last = b.world().findAllWithTag("Enemy").front()->position();
  b.tap(last);
  int killedFrame = -1, wonFrame = -1;
  for (int frame = 0; frame < 10; ++frame) {
    // Both flags are looked at before the step, so frame 0 is the state the tap left behind; a
    // kill made during the tap counts as frame 0.
    if (killedFrame < 0 && game::Manager::enemiesKilled >= goal) killedFrame = frame;
    if (wonFrame < 0 && game::Manager::victory) wonFrame = frame;
    b.step();
  }
  ASSERT_GE(killedFrame, 0);
  ASSERT_GE(wonFrame, 0);
  EXPECT_LE(wonFrame - killedFrame, 1) << "the manager's next step at the latest";
  EXPECT_TRUE(b.shown("Canvas/Victory panel"));
  EXPECT_EQ(b.prefs().getInt("SavedLevel4"), 1);
}

TEST(BattleScene, ATimeMissionIsWonInTheFirstFrameAfterItsSeconds) {
  Battle b("5");
  b.stopWaves();
  startAndFade(b);
  const int seconds = b.manager().timeSeconds;
  ASSERT_GT(seconds, 0);
  ASSERT_LE(b.manager().killEnemies, 0);
  float before = 0;
  // One second of slack ends the loop if the win does not come; the frame limit covers a clock
  // that does not move, 3720 frames for a mission of 60 seconds.
  for (int frame = 0; !game::Manager::victory && b.manager().time < seconds + 1; ++frame) {
    ASSERT_LT(frame, 60 * (seconds + 2)) << "the battle clock stands still";
    before = b.manager().time;
    b.step();
  }
  ASSERT_TRUE(game::Manager::victory);
  // Together with the next line this pins the win to one frame: the clock was at most the limit
  // before the step and is past it afterwards.
  EXPECT_LE(before, static_cast<float>(seconds));
  EXPECT_GT(b.manager().time, static_cast<float>(seconds));
  EXPECT_EQ(b.prefs().getInt("SavedLevel5"), 1);
}

TEST(BattleScene, SurrenderEndsTheBattleAtTheNextStepAndRecordsNothing) {
  Battle b("3");
  b.stopWaves();
  startAndFade(b);
  b.call("Manager", "surrender");
  // The call stops the time at once, but the end panel comes with the next step, which must
  // therefore work at time scale 0.
  EXPECT_EQ(engine::Time::timeScale(), 0);
  EXPECT_FALSE(b.shown("Canvas/Game over panel"));
  b.step();
  EXPECT_TRUE(game::Manager::gameOver);
  EXPECT_TRUE(b.shown("Canvas/Game over panel"));
  EXPECT_TRUE(b.shown("Canvas/Game panel")) << "stays behind the end panel";
  EXPECT_FALSE(b.prefs().hasKey("SavedLevel3"));
  const double gameTime = engine::Time::time();
  b.run(1);
  EXPECT_EQ(engine::Time::time(), gameTime) << "nothing runs in game time after the end";
}

TEST(BattleScene, TheDumpShowsTheArmyTheKillsTheEndFlagsAndEveryUnitsFields) {
  Battle b("1");
  b.stopWaves();
  startAndFade(b);
  b.deploy(0, {-40, 0, 0});
  b.step();
  const engine::Value dump = engine::dumpWorld(b.engine(), 1.0);
  const engine::Value* statics = dump.find("statics");
  ASSERT_NE(statics, nullptr);
  for (const char* key : {"CharacterManager.gold", "Manager.enemiesKilled", "Manager.victory", "Manager.gameOver"})
    EXPECT_NE(statics->find(key), nullptr) << key;
  // The starting 500 less the swordsman's 100.
  EXPECT_EQ(statics->find("CharacterManager.gold")->asInt(), 400);
  const engine::Value* unit = nullptr;
  for (const engine::Value& o : dump.find("objects")->items())
    if (o.find("tag")->asString() == "Knight") unit = &o;
  ASSERT_NE(unit, nullptr);
  const engine::Value* character = unit->find("components")->find("Character");
  ASSERT_NE(character, nullptr);
  // Only the presence of the fields is checked, since a null look-up is the failure; their values
  // are free.
  for (const char* field : {"lives", "damage", "minAttackDistance", "castleStoppingDistance", "currentTarget", "castle",
                            "castleAttackPosition", "goingToClickedPos", "wizardSpawns", "randomTarget", "animators"})
    EXPECT_NE(character->find(field), nullptr) << field;
}

TEST(BattleScene, DeployButtonsStateTheirTroopAndTurnGreyWhenTheGoldFallsShort) {
  Battle b("1");
  b.unlockEveryTroop();  // troop 7 has a gem price in the unit shop
  startAndFade(b);
  game::CharacterManager& army = b.army();
  engine::Object* swordsman = army.troops[0].button.get();
  ASSERT_NE(swordsman, nullptr);
  ASSERT_NE(army.troops[7].button.get(), nullptr);
  EXPECT_EQ(swordsman->getInChildren<engine::ui::Text>(true)->text, "Price: 100\n Damage: 12\n Lives: 120");
  // Reads the colour afresh at each call, so it must follow a step that has updated the buttons.
  auto tint = [&](int troop) {
    return army.troops[static_cast<size_t>(troop)].button->get<engine::ui::Image>()->color;
  };
  const engine::Color white{1, 1, 1, 1}, grey{0.7f, 0.7f, 0.7f, 1};
  game::CharacterManager::gold = army.troops[7].troopCosts;
  b.step();
  EXPECT_EQ(tint(7), white) << "gold exactly equal to the price";
  game::CharacterManager::gold -= 1;
  b.step();
  EXPECT_EQ(tint(7), grey);
  // One short of troop 7's price still pays for the swordsman, so grey goes by each button's own
  // price.
  EXPECT_EQ(tint(0), white);
}

TEST(BattleScene, WithAUnitShopOnlyUnlockedTroopTypesGetAButton) {
  Battle b("1");
  b.prefs().setInt("unit3", 1);
  b.prefs().setInt("unit4", 2);
  b.startBattle();
  // Types 0 and 1 cost no gems, so the shop stores them as unlocked; 3 was bought; 4 holds 2,
  // which is not "unlocked", and the dearer types were never bought.
  const std::vector<int>& prices = b.world().findByName("Unit shop")->get<game::Shop>()->gemCounts;
  ASSERT_GE(prices.size(), 5u);
  ASSERT_EQ(prices[1], 0);
  ASSERT_GT(prices[2], 0);
  std::vector<std::string> names;
  for (engine::Object* o : b.army().characterList->children()) names.push_back(o->name());
  EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "3"}));
  EXPECT_FALSE(b.army().troops[2].button);
  EXPECT_FALSE(b.army().troops[4].button);
}

TEST(BattleScene, PressingADeployButtonChoosesItsTroopWithoutDeployingUnderTheButton) {
  Battle b("1");
  b.prefs().setInt("unit3", 1);  // the axeman, bought in the unit shop
  startAndFade(b);
  engine::Object* axeman = b.army().troops[3].button.get();
  ASSERT_NE(axeman, nullptr);
  // This is a left click like a tap on the field, so the interface has to take it before the
  // battlefield does.
  b.click(axeman->get<engine::ui::RectLayout>()->screenRect().center());
  EXPECT_EQ(b.army().selectedUnit, 3);
  EXPECT_TRUE(b.world().findAllWithTag("Knight").empty());
  b.tap({-40, 0, 0});
  ASSERT_EQ(b.world().findAllWithTag("Knight").size(), 1u);
  // Subtracting the axeman's price once shows which troop the tap bought and that it was paid for
  // a single time.
  EXPECT_EQ(game::CharacterManager::gold, 500 - b.army().troops[3].troopCosts);
}

TEST(BattleScene, TheStartPanelsButtonsShowTheMissionAndStartTheBattle) {
  Battle b("7");
  b.step();
  EXPECT_EQ(engine::Time::timeScale(), 0);
  EXPECT_FALSE(b.shown("Canvas/Start panel/Mission"));
  auto centre = [&](const std::string& path) {
    return b.world().findByPath(path)->get<engine::ui::RectLayout>()->screenRect().center();
  };
  b.click(centre("Canvas/Start panel/Mission button"));
  EXPECT_TRUE(b.shown("Canvas/Start panel/Mission"));
  EXPECT_EQ(b.world().findByPath("Canvas/Start panel/Mission/Mission text")->get<engine::ui::Text>()->text,
            "Kill " + std::to_string(b.manager().killEnemies) + " enemies.");
  EXPECT_TRUE(b.army().characterList->children().empty()) << "deploy buttons come with the start";
  b.click(centre("Canvas/Start panel/Start button"));
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_FALSE(b.army().characterList->children().empty());
  b.run(1);
  EXPECT_FALSE(b.shown("Canvas/Start panel")) << "faded out";
  EXPECT_TRUE(b.shown("Canvas/Game panel"));
}

TEST(BattleScene, AnEnemyArchersArrowsFlyAtTheNearestKnightAndStickInIt) {
  Battle b("1");
  b.stopWaves();
  b.unlockEveryTroop();
  startAndFade(b);
  b.placeEnemies({"Enemy archer"}, {10, 0, 0});
  b.deploy(7, {-4, 0, 0});  // a giant: slow, with lives to spare
  bool flew = false, stuck = false;
  for (int i = 0; i < 60 * 8 && !stuck; ++i) {
    b.step();
    for (game::Arrow* a : b.world().findAllComponents<game::Arrow>()) {
      flew = true;
      // An arrow that has struck hangs under the unit it hit, so its parent tells a hit from
      // flight; a free arrow may have no parent at all.
      engine::Object* host = a->object().parent();
      stuck = stuck || (host && host->compareTag("Knight"));
    }
  }
  EXPECT_TRUE(flew);
  EXPECT_TRUE(stuck);
}

TEST(BattleScene, AnEnemyWizardSummonsEnemySkeletons) {
  Battle b("1");
  b.stopWaves();
  startAndFade(b);
  b.placeEnemies({"Enemy wizard"}, {30, 0, 0});
  b.run(3);
  size_t skeletons = 0;
  for (engine::Object* e : b.world().findAllWithTag("Enemy")) {
    // The wizard carries the same tag, so the skeletons are told apart by name.
    if (e->name() != "Enemy skeleton") continue;
    ++skeletons;
    EXPECT_EQ(e->get<game::Character>()->attackTag, "Knight");
  }
  EXPECT_EQ(skeletons, 2u);
}

// The same battle with the same inputs plays out the same, frame for frame.
TEST(BattleScene, IsDeterministic) {
  // Each run builds and destroys its own Battle, so the second starts from a new scene and a new
  // preference store.
  auto play = [] {
    Battle b("1");
    b.stopWaves();
    b.unlockEveryTroop();
    startAndFade(b);
    b.deploy(0, {-40, 0, -4});
    b.deploy(1, {-40, 0, 4});
    b.deploy(5, {-42, 0, 0});
    b.placeEnemies(scenario::enemyGroup(), {20, 0, 0});
    b.run(12);
    // Two counters first, then four numbers for each character, in the order the look-up returns
    // them.
    std::vector<float> state{static_cast<float>(game::CharacterManager::gold),
                             static_cast<float>(game::Manager::enemiesKilled)};
    for (game::Character* c : b.world().findAllComponents<game::Character>()) {
      const Vec3 p = c->object().position();
      state.insert(state.end(), {p.x, p.y, p.z, c->lives});
    }
    return state;
  };
  const std::vector<float> first = play();
  // Ten numbers are two characters (2 + 4 + 4), so more than ten means at least three; two runs
  // that lost their units would otherwise agree too easily.
  EXPECT_GT(first.size(), 10u);
  // Exact float equality, with no tolerance: a run off by the last bit or with characters in
  // another order fails.
  EXPECT_EQ(first, play());
}

}  // namespace
