// The two armies can be told apart: each unit wears its side's colour, as do its health bar and the
// castle strength bar of its side, and the bar lies flat on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "battle_harness.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/image.h"

namespace {

engine::Color torso(engine::Object& unit) { return unit.findChild("Body/Torso")->get<engine::MeshRenderer>()->color(); }
engine::Color fill(engine::Object& unit) {
  return unit.findChild("Health/Healthbar/Fill")->get<engine::ui::Image>()->color;
}
float difference(engine::Color a, engine::Color b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST(UnitLooks, EachSideWearsTheColourOfItsCastleBarAndItsHealthBarFacesTheScreen) {
  scenario::Battle battle(std::string("1"));
  ASSERT_TRUE(battle.loaded());
  battle.stopWaves();
  battle.startBattle();
  battle.run(0.6);  // the start panel has faded and lets the taps through
  battle.placeEnemies({"Enemy swordsman", "Enemy archer"}, {-20, 0, 0});
  battle.deploy(0, {-30, 0, 0});
  battle.step(2);

  const auto knights = battle.world().findAllWithTag("Knight");
  const auto enemies = battle.world().findAllWithTag("Enemy");
  ASSERT_FALSE(knights.empty());
  ASSERT_EQ(enemies.size(), 2u);
  const engine::Color playerBar =
      battle.world().findByName("Player castle strength bar")->get<engine::ui::Image>()->color;
  const engine::Color enemyBar = battle.world().findByName("Enemy castle strength bar")->get<engine::ui::Image>()->color;
  ASSERT_GT(difference(playerBar, enemyBar), 0.5f) << "the strength bars themselves differ";

  for (engine::Object* knight : knights) {
    EXPECT_LT(difference(torso(*knight), playerBar), 0.25f);
    EXPECT_LT(difference(fill(*knight), playerBar), 0.25f);
  }
  for (engine::Object* enemy : enemies) {
    EXPECT_LT(difference(torso(*enemy), enemyBar), 0.25f) << enemy->name();
    EXPECT_LT(difference(fill(*enemy), enemyBar), 0.25f) << enemy->name();
  }

  // Tall enough to read at the default view of a 1280x720 screen, in the middle of the field.
  for (engine::Object* unit : enemies) {
    engine::Object* head = unit->findChild("Body/Head");
    ASSERT_NE(head, nullptr);
    const engine::Vec3 top = head->position() + engine::Vec3(0, 0.5f * head->lossyScale().y, 0);
    const engine::Vec3 feet = unit->position();
    const engine::Camera* cam = engine::Camera::main();
    const float pixels = cam->worldToScreenPoint(top).y - cam->worldToScreenPoint(feet).y;
    EXPECT_GE(pixels, 24) << unit->name() << " at " << feet.x << ", " << feet.z;
  }

  // Once hurt, the bar shows, and it is turned as the camera is: a flat bar on the screen.
  battle.run(3);
  const engine::Quat camera = engine::Camera::main()->object().rotation();
  int hurt = 0;
  for (engine::Object* unit : battle.world().findAllWithTag("Enemy")) {
    engine::Object* bar = unit->findChild("Health");
    if (!bar->shownSelf()) continue;
    ++hurt;
    EXPECT_NEAR(std::abs(glm::dot(bar->rotation(), camera)), 1.0f, 1e-4f);
  }
  EXPECT_GT(hurt, 0) << "the fight has hurt someone";
}

}  // namespace

namespace {

TEST(DeployButtonLooks, TheChosenTroopsStatsPanelStandsOutAndAnEmptySecondListSaysSo) {
  scenario::Battle battle(std::string("1"));
  ASSERT_TRUE(battle.loaded());
  battle.stopWaves();
  battle.startBattle();
  battle.run(0.6);  // the start panel has faded and the game panel is up
  auto panel = [&](int troop) {
    return battle.army().troops[static_cast<size_t>(troop)].button->findChild("Label")->get<engine::ui::Image>()->color;
  };
  ASSERT_TRUE(battle.hasButton(0));
  ASSERT_TRUE(battle.hasButton(1));
  EXPECT_NE(panel(0), panel(1)) << "troop 0 is chosen at the start";
  battle.call("CharacterManager", "selectUnit", {1});
  battle.step();
  const engine::Color chosen = panel(1);
  EXPECT_NE(panel(0), chosen);
  EXPECT_GT(chosen.b, panel(0).b);

  engine::Object* note = battle.world().findByPath("Canvas/Game panel/Empty list note");
  ASSERT_NE(note, nullptr);
  EXPECT_FALSE(note->shown());
  battle.call("Manager", "showHideUnits");  // to the second list, with no tank bought
  battle.step();
  EXPECT_TRUE(note->shown());
  battle.call("Manager", "showHideUnits");
  battle.step();
  EXPECT_FALSE(note->shown());
}

}  // namespace
