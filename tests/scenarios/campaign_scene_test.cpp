// What only the real battle scene shows: its wave spawner on the level's timeline, its scenery
// groups, and its unit shop feeding the deploy buttons and paying gems.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "battle_harness.h"
#include "engine/render/render_settings.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/campaign/shop.h"

namespace {

using scenario::Battle;

// ASSERT_ macros return from this function alone, so after a failure here the calling test still
// runs its next lines. The return type has to stay void for them to compile.
void invoke(Battle& b, const std::string& path, const std::string& component, const std::string& op) {
  engine::Object* target = b.world().findByPath(path);
  ASSERT_NE(target, nullptr) << path;
  std::string error;
  ASSERT_TRUE(engine::invokeOperation(*target, component, op, {}, error)) << error;
}

// Counts the direct children of "Enemies" whose names belong to the enemy group, so that anything
// else placed under that object does not count as a wave unit. The name set is built on the first
// call and kept. Each object counts, even when several share a name. A scene without "Enemies"
// gives 0.
int waveUnits(Battle& b) {
  const std::set<std::string>& names = [] {
    static const std::set<std::string> group(scenario::enemyGroup().begin(), scenario::enemyGroup().end());
    return group;
  }();
  engine::Object* enemies = b.world().findByName("Enemies");
  if (!enemies) return 0;
  return static_cast<int>(std::count_if(enemies->children().begin(), enemies->children().end(),
                                        [&](engine::Object* o) { return names.count(o->name()) > 0; }));
}

// Names come in child order, so a comparison against a list checks the order of the buttons as
// well as their presence.
std::vector<std::string> deployButtons(Battle& b) {
  std::vector<std::string> names;
  for (engine::Object* o : b.army().characterList->children()) names.push_back(o->name());
  return names;
}

// Both lookups are dereferenced unchecked: call this only while a scene with a "Unit shop" object
// is loaded. The reference belongs to that scene, so fetch it again after a load.
game::Shop& shop(Battle& b) { return *b.world().findByName("Unit shop")->get<game::Shop>(); }

std::string shopText(Battle& b, const std::string& path) {
  return b.world().findByPath("Unit shop/shop panel/Window/" + path)->getInChildren<engine::ui::Text>(true)->text;
}

// Samples the unit count after each frame and takes every change as an arrival. A unit that
// vanished would also change the count, and would then fail the check for seven.
TEST(CampaignScene, LevelOneSendsGroupsOfSevenAtOneFourteenTwentySevenAndFortySeconds) {
  Battle b("1");
  ASSERT_TRUE(b.loaded());
  // At 20 frames a second an arrival is seen at most about 0.05 s late, which the 0.06 tolerance
  // below allows for.
  b.setFrame(1.0 / 20);
  b.startBattle();
  const double started = engine::Time::time();
  std::vector<double> arrivals;
  int seen = 0;
  // The loop ends on game time: 41 s is about 820 frames. The cap of 840 frames ends the test if
  // game time stops advancing, where the loop would otherwise never finish.
  for (int frame = 0; engine::Time::time() - started < 41; ++frame) {
    ASSERT_LT(frame, 20 * 42) << "the battle clock stands still";
    b.step();
    const int now = waveUnits(b);
    if (now != seen) {
      EXPECT_EQ(now - seen, 7) << "a whole group at once";
      arrivals.push_back(engine::Time::time() - started);
      // Only the first group is checked for its place, and in the very frame it appears, before
      // its units have had time to walk away from the marker.
      if (arrivals.size() == 1) {
        engine::Object* first = b.world().findByName("Enemies")->children().front();
        EXPECT_NEAR(first->position().x, 46, 0.5) << "the first group comes from the first spawn marker";
        EXPECT_NEAR(first->position().z, 0, 0.5);
      }
      seen = now;
    }
  }
  // This has to be fatal, since the loop below reads arrivals[0] to arrivals[3].
  ASSERT_EQ(arrivals.size(), 4u);
  const double expected[] = {1, 14, 27, 40};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(arrivals[i], expected[i], 0.06) << "group " << i + 1;
}

TEST(CampaignScene, NoWaveComesWhileTheStartPanelHolds) {
  Battle b("1");
  b.step();
  // The first group is due one second into a battle, so five seconds without startBattle are ample
  // to show a spawner that ignored the panel.
  b.run(5);
  EXPECT_EQ(waveUnits(b), 0);
}

TEST(CampaignScene, TheLevelPicksItsSceneryAndItsLight) {
  const char* groups[] = {"Meadow", "Desert", "Snow", "Autumn", "Night"};
  // Joins the names of all visible groups with commas. Two groups left on together give, for
  // example, "Desert,Night", so comparing with a single name also proves that the others are
  // hidden.
  auto shownGroup = [&](Battle& b) {
    std::string shown;
    for (const char* g : groups)
      if (b.shown(std::string("Environments/") + g)) shown += (shown.empty() ? "" : ",") + std::string(g);
    return shown;
  };
  {
    Battle b("19");
    b.step();
    EXPECT_EQ(shownGroup(b), "Night") << "19 passes group 4 on the way to group 5";
    engine::RenderSettings* light = engine::RenderSettings::current();
    ASSERT_NE(light, nullptr);
    // The active settings must hang under the shown group. This catches a level that switches the
    // scenery but keeps another group's light.
    EXPECT_EQ(light->object().parent()->name(), "Night");
    // The scene's settings menu lays the player's stored brightness over the group's own light.
    EXPECT_FLOAT_EQ(light->ambientLight.r, b.prefs().getFloat("ambientLight"));
    // The static value is compared as well as the component's field, so the brightness must have
    // reached both.
    EXPECT_FLOAT_EQ(engine::RenderSettings::ambient().r, b.prefs().getFloat("ambientLight"));
  }
  {
    Battle b("2");
    b.step();
    EXPECT_EQ(shownGroup(b), "Desert");
  }
  {
    Battle b(std::nullopt);
    b.step();
    EXPECT_EQ(shownGroup(b), "Meadow") << "without a level the scene stays as saved";
  }
}

TEST(CampaignScene, ABoughtTroopGetsItsDeployButtonInTheNextBattleAndAStoredTwoOnlyShowsUnlocked) {
  Battle b("1");
  // Both values are stored before the first frame, as an earlier run would have left them.
  b.prefs().setInt("gems", 100);
  b.prefs().setInt("unit4", 2);
  b.step();
  invoke(b, "Unit shop", "Shop", "openPanel");
  const int price = shop(b).gemCounts[2];
  // A price of 0 would leave the gem total unchanged and prove nothing, and one above 100 could
  // not be paid from the gems stored above.
  ASSERT_GT(price, 0);
  ASSERT_LE(price, 100);
  // unlock takes no argument and acts on the troop last clicked, so the click has to come first.
  b.world().findByPath("Unit shop/shop panel/Window/Troops/2")->get<engine::ui::Button>()->click();
  EXPECT_EQ(shopText(b, "Unlock button"), "Unlock unit");
  invoke(b, "Unit shop", "Shop", "unlock");
  EXPECT_EQ(b.prefs().getInt("gems"), 100 - price);
  EXPECT_EQ(shopText(b, "Gems"), std::to_string(100 - price));
  b.world().findByPath("Unit shop/shop panel/Window/Troops/4")->get<engine::ui::Button>()->click();
  EXPECT_EQ(shopText(b, "Unlock button"), "Unlocked");
  b.world().findByPath("Unit shop/shop panel/Window/Troops/5")->get<engine::ui::Button>()->click();
  EXPECT_EQ(shopText(b, "Unlock button"), "Locked") << "the reduced total no longer covers it";
  invoke(b, "Unit shop", "Shop", "closePanel");

  // The purchase is checked in a freshly loaded battle, which has only the stored preferences to
  // learn of it from.
  ASSERT_TRUE(b.engine().loadSceneNow("scene1"));
  b.startBattle();
  // Troop 1 is free, so the shop stored it as unlocked; 4 holds 2, which the army does not take.
  EXPECT_EQ(deployButtons(b), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_TRUE(b.shown("Canvas/Start panel/Units button")) << "while the start panel fades out";
  // One second lets the panel finish fading. The ASSERT that follows makes sure the button is
  // judged after the fade and not during it.
  b.run(1);
  ASSERT_FALSE(b.shown("Canvas/Start panel"));
  EXPECT_FALSE(b.shown("Canvas/Start panel/Units button")) << "the shop opens only before the battle";
}

TEST(CampaignScene, AWonBattlePaysTheVictoryGemsOnceAndALeftBattlePaysNothing) {
  Battle b("1");
  // The first half plays ten seconds and loads the scene again without a victory or defeat. The
  // total must still be 0, which also lets the second half compare it with exactly one payment.
  b.startBattle();
  b.run(10);
  ASSERT_TRUE(b.engine().loadSceneNow("scene1"));
  b.step();
  EXPECT_EQ(b.prefs().getInt("gems"), 0) << "left without an end";
  EXPECT_FALSE(b.shown("Unit shop/Gems earned"));

  b.call("Manager", "startGame");
  b.run(2);
  // Every part of the castle is set to 0 lives, and the next second of frames lets the game itself
  // find the battle won.
  for (game::Castle* part : b.parts("Enemy Castle")) part->lives = 0;
  b.run(1);
  ASSERT_TRUE(game::Manager::victory);
  const int pay = shop(b).gemsVictory;
  EXPECT_GE(pay, 40);
  EXPECT_EQ(b.prefs().getInt("gems"), pay);
  EXPECT_TRUE(b.shown("Unit shop/Gems earned"));
  EXPECT_EQ(b.world().findByPath("Unit shop/Gems earned")->getInChildren<engine::ui::Text>(true)->text, std::to_string(pay));
  // Two more seconds with the victory standing: a payment repeated in later frames would push the
  // total past one pay, to 2 * pay or more.
  b.run(2);
  EXPECT_EQ(b.prefs().getInt("gems"), pay) << "paid once";
}

TEST(CampaignScene, PricesRiseAcrossTheTroopListFromFreeFirstTypes) {
  Battle b("1");
  b.step();
  const std::vector<int>& prices = shop(b).gemCounts;
  // Prices and troops share an index, so the lists must be equally long.
  ASSERT_EQ(prices.size(), b.army().troops.size());
  EXPECT_EQ(prices[0], 0);
  // With a victory paying at least 40 gems, as the test above requires, the dearest troop costs at
  // least 4 * 40 = 160.
  EXPECT_GE(*std::max_element(prices.begin(), prices.end()), 4 * shop(b).gemsVictory)
      << "the dearest type takes several victories";
}

}  // namespace
