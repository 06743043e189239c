// The castle controller's own rules, on one device: the own-half rule and its neutral band, gold
// up to its cap, the troop buttons' tint, and the battle's duration as the result shows it.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "game/online/battle_duration.h"
#include "game/online/castle_multiplayer.h"
#include "online_ui_fixture.h"

namespace {

using game::CastleMultiplayer;

class CastleRulesTest : public ::testing::Test {
 protected:
  // Makes a new castle at the given x on each call, with the own-half rule switched on. Earlier
  // castles stay in the world and share the one ui_, so a warning raised through one castle is
  // still showing when the next is asked.
  CastleMultiplayer& castleAt(float x) {
    engine::Object* o = engine_.world().create("Castle");
    o->setPosition({x, 0, 0});
    auto* c = o->add<CastleMultiplayer>();
    c->gameUI = ui_;
    c->ownHalfOnly = true;
    return *c;
  }
  bool warningShown(int side) const { return ui_->wrongSideWarnings[static_cast<size_t>(side)]->shownSelf(); }

  // engine_ must be declared before ui_: members are initialised in declaration order, and ui_'s
  // initialiser already builds in engine_'s world.
  engine::Engine engine_;
  game::GameUI* ui_ = online_test::makeGameUI(engine_.world());
};

TEST_F(CastleRulesTest, EachPlayerDeploysOnItsOwnHalfBeyondTheNeutralBand) {
  // The band's edge is inclusive: a castle at -45 may deploy at -2 but not at -1.9, and one at 45
  // at 2 but not at 1.9. A castle at 0 has no half, so clicks on both sides pass. A refused left
  // castle raises warning 1, a refused right castle warning 0.
  const struct {
    float castleX;
    float clickX;
    bool allowed;
    int warning;  // -1: none
  } cases[] = {
      {-45, -2, true, -1},    {-45, -1.9f, false, 1}, {-45, 30, false, 1},
      {45, 2, true, -1},      {45, 1.9f, false, 0},   {45, -30, false, 0},
      {0, -30, true, -1},     {0, 0, true, -1},       {0, 30, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("castle at " + std::to_string(c.castleX) + ", click at " + std::to_string(c.clickX));
    // The rows share one interface, so a warning left from the row before would be counted against
    // this one.
    for (const engine::ObjectRef& w : ui_->wrongSideWarnings) w->setShown(false);
    EXPECT_EQ(castleAt(c.castleX).CanSpawn(c.clickX), c.allowed);
    EXPECT_EQ(warningShown(0), c.warning == 0);
    EXPECT_EQ(warningShown(1), c.warning == 1);
  }
  CastleMultiplayer& anywhere = castleAt(-45);
  // The table refuses the same click at 30 for a castle at -45, so only the flag makes the
  // difference here.
  anywhere.ownHalfOnly = false;
  EXPECT_TRUE(anywhere.CanSpawn(30));
}

TEST_F(CastleRulesTest, SelectionModeOrTheBombIndicatorBlockDeploymentAnywhere) {
  CastleMultiplayer& c = castleAt(-45);
  c.selectionMode = true;
  // -20 lies well inside this castle's own half, so a refusal can come only from the mode or the
  // indicator.
  EXPECT_FALSE(c.CanSpawn(-20));
  c.selectionMode = false;
  engine::Object* indicator = engine_.world().create("Bomb range");
  ui_->bombRange = indicator;
  EXPECT_FALSE(c.CanSpawn(-20));
  // The indicator stays assigned and is merely hidden, so what blocks deployment is its being
  // shown, not its being set.
  indicator->setShown(false);
  EXPECT_TRUE(c.CanSpawn(-20));
}

TEST_F(CastleRulesTest, GoldStopsAtItsCapAndTheButtonsShowWhatIsAffordable) {
  CastleMultiplayer& c = castleAt(-45);
  c.maxGold = 300;
  // Each payment adds 120: two make 240, exactly the first cost and 10 short of the second. The
  // third would make 360 and is cut to 300.
  c.goldAmount = 120;
  c.troops.resize(2);
  c.troops[0].troopCosts = 240;
  c.troops[1].troopCosts = 250;
  for (game::Troop& t : c.troops) t.button = online_test::imageObject(engine_.world(), "Button");
  auto tint = [&](size_t i) { return c.troops[i].button->get<engine::ui::Image>()->color; };
  const engine::Color white{1, 1, 1, 1};
  const engine::Color grey{0.7f, 0.7f, 0.7f, 1};

  c.AddGold();
  c.AddGold();
  EXPECT_FLOAT_EQ(c.gold, 240);
  EXPECT_EQ(tint(0), white) << "exactly the cost is enough";
  EXPECT_EQ(tint(1), grey);
  c.AddGold();
  EXPECT_FLOAT_EQ(c.gold, 300) << "the payment stops at the cap";
  EXPECT_EQ(tint(1), white);

  // At the cap a payment changes nothing, not even the buttons.
  c.troops[1].button->get<engine::ui::Image>()->color = engine::Color{0, 0, 0, 1};
  // Black is neither of the two tints, so a payment that repainted the button would show up here.
  c.AddGold();
  EXPECT_FLOAT_EQ(c.gold, 300);
  EXPECT_EQ(tint(1), (engine::Color{0, 0, 0, 1}));
}

TEST(BattleDuration, MinutesAndSecondsAreCutNotRounded) {
  // 9.95 and 59.99 would become 00:10 and 01:00 if rounded. 6000 seconds show that minutes run on
  // past two digits instead of turning into hours.
  const struct {
    float seconds;
    const char* text;
  } cases[] = {{65.4f, "01:05"}, {754.9f, "12:34"}, {9.95f, "00:09"}, {59.99f, "00:59"},
               {6000, "100:00"}, {0, "00:00"},      {600, "10:00"}};
  for (const auto& c : cases) EXPECT_EQ(game::battleDurationText(c.seconds), c.text) << c.seconds;
}

}  // namespace
