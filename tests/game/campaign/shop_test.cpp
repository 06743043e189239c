/*
 * Builds a battle scene with three troop types and real widgets, then checks what the Shop
 * displays, unlocks and pays out. The preference store carries the lasting state: "gems" is the
 * balance, and "unit" plus an index is 1 for an unlocked type. Tests write the balance before
 * calling build, which steps one frame to start the shop and then opens its panel. After that they
 * click buttons or raise the manager's victory and defeat flags, and read back the labels and the
 * store.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_components.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_components.h"
#include "game/campaign/character.h"
#include "game/campaign/character_manager.h"
#include "game/campaign/manager.h"
#include "game/campaign/register.h"
#include "game/campaign/shop.h"

using namespace engine;
using game::Shop;

namespace {

// A battle scene's army with three troop types and a shop whose buttons and labels are real widgets.
class ShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerUiComponents();
    registerNavComponents();
    game::registerCampaignComponents();
    registry().add<Shop>("Shop");
    PreferenceStore::setCurrent(store_.get());
    // These members are static, so an earlier test's outcome would otherwise reach this one and
    // could trigger a payout.
    game::Manager::victory = false;
    game::Manager::gameOver = false;
    game::Manager::StartMenu = nullptr;
  }
  void TearDown() override {
    // The scene is cleared while the store is still current, so components never outlive the store
    // they were started with.
    engine_.world().clearScene();
    PreferenceStore::setCurrent(nullptr);
  }

  // The shop's figures come from two components: range is the character's minAttackDistance, speed
  // belongs to the agent.
  Object* troopTemplate(const std::string& name, float damage, float lives, float range, float speed) {
    Object* t = world().makeTemplateRoot(name);
    auto* c = t->add<game::Character>();
    c->damage = damage;
    c->lives = lives;
    c->minAttackDistance = range;
    t->add<NavAgent>()->speed = speed;
    return t;
  }
  Object* textObject(const std::string& name, Object* parent = nullptr) {
    Object* o = world().create(name, parent);
    o->add<ui::Text>();
    return o;
  }

  // Builds the scene; `prices` by troop index.
  Shop* build(std::vector<int> prices) {
    // The army has to exist before the shop's first frame, because a shop that finds none removes
    // itself.
    auto* army = world().create("Manager")->add<game::CharacterManager>();
    army->troops = {{troopTemplate("Swordsman", 10, 100, 2, 3.5f), 50, "sword", nullptr},
                    {troopTemplate("Archer", 6, 60, 12.5f, 3), 80, "bow", nullptr},
                    {troopTemplate("Giant", 30, 400, 2.5f, 2), 200, "giant", nullptr}};
    Object* button = world().makeTemplateRoot("Shop button");
    button->add<ui::Image>();
    button->add<ui::Button>();
    // Off in the template, so a copied button gets its outline by being selected.
    button->add<ui::Outline>()->setEnabled(false);

    Object* shopObject = world().create("Unit shop");
    Object* panel = world().create("shop panel", shopObject);
    auto* shop = shopObject->add<Shop>();
    shop->shopButton = button;
    // Starting the shop fills this object with one button per troop, named by index, which is how
    // shopButton finds them.
    shop->buttonPanel = world().create("buttons", panel);
    Object* unlock = world().create("unlock", panel);
    unlock->add<ui::Image>();
    unlock->add<ui::Button>();
    textObject("label", unlock);
    shop->unlockButton = unlock;
    Object* price = world().create("price", panel);
    textObject("value", price);
    shop->unitPrice = price;
    shop->gemsLabel = textObject("gems", panel)->get<ui::Text>();
    shop->unitNameLabel = textObject("name", panel)->get<ui::Text>();
    shop->damageLabel = textObject("damage", panel)->get<ui::Text>();
    shop->healthLabel = textObject("health", panel)->get<ui::Text>();
    shop->rangeLabel = textObject("range", panel)->get<ui::Text>();
    shop->speedLabel = textObject("speed", panel)->get<ui::Text>();
    shop->unlockedColor = {0, 0, 1, 1};
    shop->unlockableColor = {0, 1, 0, 1};
    shop->lockedColor = {1, 0, 0, 1};
    // One gem per second of game time towards the defeat payout, which is capped at 30; a victory
    // pays a flat 100.
    shop->gemAmount = 1;
    shop->maxDefeatGems = 30;
    shop->gemsVictory = 100;
    shop->gemLabel = textObject("earned");
    shop->gemCounts = std::move(prices);
    engine_.step(1.0 / 60);  // starts: the shop builds its buttons and closes its panel
    shop->openPanel();
    return shop;
  }

  World& world() { return engine_.world(); }
  Object* shopButton(Shop* shop, int index) { return shop->buttonPanel->findChild(std::to_string(index)); }
  std::string unlockText(Shop* shop) { return shop->unlockButton->getInChildren<ui::Text>(true)->text; }
  bool unlockClickable(Shop* shop) { return shop->unlockButton->get<ui::Button>()->interactable; }

  // Created with the fixture, so it exists before SetUp makes it current, and declared before the
  // engine so that it is destroyed after it.
  std::unique_ptr<PreferenceStore> store_ = PreferenceStore::inMemory();
  Engine engine_;
};

TEST_F(ShopTest, TypeZeroIsAlwaysUnlockedAndAFreeTypeUnlocksOnFirstStart) {
  // Type 0 has a price of 100 and no stored key, yet must show as unlocked. Type 1 costs nothing
  // and is written to the store at start. Type 2 stays locked and grey.
  Shop* shop = build({100, 0, 500});
  EXPECT_EQ(unlockText(shop), "Unlocked") << "type 0 with its key absent";
  EXPECT_FALSE(unlockClickable(shop));
  EXPECT_FALSE(shop->unitPrice->shownSelf());
  EXPECT_EQ(store_->getInt("unit1"), 1) << "priced 0: stored as unlocked";
  EXPECT_FALSE(store_->hasKey("unit0"));
  const Color grey{0.7f, 0.7f, 0.7f, 1};
  EXPECT_NE(shopButton(shop, 0)->get<ui::Image>()->color, grey);
  EXPECT_NE(shopButton(shop, 1)->get<ui::Image>()->color, grey);
  EXPECT_EQ(shopButton(shop, 2)->get<ui::Image>()->color, grey);
  EXPECT_EQ(shopButton(shop, 0)->get<ui::Image>()->sprite, "sword");
  EXPECT_EQ(shop->unitNameLabel->text, "Swordsman");
  EXPECT_TRUE(shopButton(shop, 0)->get<ui::Outline>()->enabled());
}

TEST_F(ShopTest, SelectionShowsStatisticsAndTheThreeUnlockStates) {
  store_->setInt("gems", 80);
  // With 80 gems, a price of 80 can be paid and 81 cannot, which puts the two sides of the
  // comparison one gem apart.
  Shop* shop = build({0, 80, 81});
  shopButton(shop, 1)->get<ui::Button>()->click();
  EXPECT_EQ(shop->selected, 1);
  EXPECT_EQ(shop->rangeLabel->text, "12.5");
  // Whole values are shown without decimals, while the 12.5 above keeps its fraction.
  EXPECT_EQ(shop->speedLabel->text, "3");
  EXPECT_EQ(unlockText(shop), "Unlock unit") << "gems exactly equal to the price";
  EXPECT_TRUE(unlockClickable(shop));
  EXPECT_EQ(shop->unitPrice->getInChildren<ui::Text>(true)->text, "80");
  // Selecting type 1 must also take the outline away from type 0, which was selected at the start.
  EXPECT_TRUE(shopButton(shop, 1)->get<ui::Outline>()->enabled());
  EXPECT_FALSE(shopButton(shop, 0)->get<ui::Outline>()->enabled());
  shopButton(shop, 2)->get<ui::Button>()->click();
  EXPECT_EQ(unlockText(shop), "Locked");
  EXPECT_FALSE(unlockClickable(shop));
  EXPECT_EQ(shop->unlockButton->get<ui::Image>()->color, shop->lockedColor);
}

TEST_F(ShopTest, UnlockPaysAndTheNextLockedTypeComparesWithTheReducedTotal) {
  store_->setInt("gems", 150);
  Shop* shop = build({0, 80, 100});
  shopButton(shop, 1)->get<ui::Button>()->click();
  shop->unlock();  // the scene binds the unlock button's click to this
  // 150 minus the price of 80. The new balance has to reach the store, the gems label and the next
  // price comparison alike.
  EXPECT_EQ(store_->getInt("gems"), 70);
  EXPECT_EQ(store_->getInt("unit1"), 1);
  EXPECT_EQ(unlockText(shop), "Unlocked");
  EXPECT_EQ(shop->gemsLabel->text, "70");
  EXPECT_EQ(shopButton(shop, 1)->get<ui::Image>()->color, (Color{1, 1, 1, 1}));
  shopButton(shop, 2)->get<ui::Button>()->click();
  EXPECT_EQ(unlockText(shop), "Locked") << "100 against the 70 left";
  // Calling unlock directly bypasses the disabled button, so the method has to check the price
  // itself.
  shop->unlock();  // a bound call cannot spend what is not there
  EXPECT_EQ(store_->getInt("gems"), 70);
  EXPECT_EQ(store_->getInt("unit2"), 0);
}

TEST_F(ShopTest, GemsPastTheStoresLimitStayAtTheLimit) {
  std::vector<std::string> warnings;
  auto previous = engine::log::setSink([&](engine::LogLevel level, std::string_view m) {
    if (level == engine::LogLevel::Warning) warnings.emplace_back(m);
  });
  // Ten below the limit, so the victory payment of 100 would overflow; the balance must stop at
  // the maximum.
  store_->setInt("gems", INT32_MAX - 10);
  Shop* shop = build({0, 10, 10});
  Time::setTimeScale(0);
  game::Manager::victory = true;
  engine_.step(1.0 / 60);
  // The second frame shows that neither the payment nor the warning repeats.
  engine_.step(1.0 / 60);
  // Restored before the ASSERT, whose early return would otherwise leave a sink pointing at the
  // local vector.
  engine::log::setSink(std::move(previous));
  EXPECT_EQ(store_->getInt("gems"), INT32_MAX) << "not wrapped to a negative count";
  EXPECT_TRUE(shop->assignedGems);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("gems"), std::string::npos) << warnings[0];
  game::Manager::victory = false;
  Time::setTimeScale(1);
}

TEST_F(ShopTest, GemsArePaidOnceAtTheEnd) {
  struct Case {
    float counted;
    bool victory, gameOver;
    int paid;
  };
  // Defeat pays whole gems, so 25.7 gives 25, and 31.2 is cut to the cap of 30. Victory ignores
  // the count and takes precedence when both flags are set. An undecided battle pays nothing.
  for (const Case& c : {Case{25.7f, false, true, 25}, Case{31.2f, false, true, 30}, Case{3, true, false, 100},
                        Case{3, true, true, 100}, Case{12, false, false, 0}}) {
    // Removes the balance and unlock keys of the previous case, so the stored total equals this
    // payment.
    store_->deleteAll();
    Shop* shop = build({0, 10, 10});
    // Stopped before the count is set, so the two frames below cannot add to it.
    Time::setTimeScale(0);
    shop->gems = c.counted;
    game::Manager::victory = c.victory;
    game::Manager::gameOver = c.gameOver;
    engine_.step(1.0 / 60);
    // A second frame with the flags still raised would double the total if the payout were not
    // remembered in assignedGems.
    engine_.step(1.0 / 60);
    EXPECT_EQ(store_->getInt("gems"), c.paid) << c.counted;
    EXPECT_EQ(shop->assignedGems, c.victory || c.gameOver);
    if (c.paid) {
      EXPECT_EQ(shop->gemLabel->getInChildren<ui::Text>(true)->text, std::to_string(c.paid));
    }
    game::Manager::victory = game::Manager::gameOver = false;
    Time::setTimeScale(1);
    world().clearScene();
  }
}

TEST_F(ShopTest, DefeatGemsGrowWithTheBattleOnlyWhileTimeRuns) {
  Shop* shop = build({0, 10, 10});
  Time::setTimeScale(0);
  // Read after build, whose starting frame may already have added a little; the test measures the
  // difference.
  const float before = shop->gems;
  for (int i = 0; i < 120; ++i) engine_.step(1.0 / 60);
  EXPECT_FLOAT_EQ(shop->gems, before);
  Time::setTimeScale(1);
  for (int i = 0; i < 120; ++i) engine_.step(1.0 / 60);
  // 120 frames are two seconds, and at one gem per second that makes 2.
  EXPECT_NEAR(shop->gems - before, 2.0f, 0.02f);
}

TEST_F(ShopTest, WithoutAnArmyTheShopRemovesItself) {
  Object* shopObject = world().create("Unit shop");
  ObjectRef ref = shopObject;
  shopObject->add<Shop>();
  engine_.step(1.0 / 60);
  // One frame is enough for the shop to find no CharacterManager and be gone, which empties the
  // reference.
  EXPECT_FALSE(ref);
}

}  // namespace
