// The battle scene's buttons and touch layer played as a player would: the start panel while it
// fades, the unit shop, the deploy buttons' statistics, the camera's quarter turn and the deploy
// mode kept across a restart.
#include <gtest/gtest.h>

#include <string>

#include "battle_harness.h"
#include "engine/render/light.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/campaign/mobile_modes.h"
#include "game/controls/mobile.h"

namespace {

using scenario::Battle;
using engine::Vec2;
using engine::Vec3;

// Plays battles through clicks, pointer moves and bound calls, then reads back the objects, static
// fields and preferences they changed. Each test builds its own Battle, so scene and preference
// store start fresh. A click runs two frames, button down and button up, so pressing something
// also moves the clock on. Deploy buttons are looked up after the start, because the start builds
// them.
const engine::Color kWhite{1, 1, 1, 1}, kGrey{0.7f, 0.7f, 0.7f, 1}, kRed{1, 0, 0, 1};

// Runs frames until the battle's elapsed time reaches `seconds`.
void runUntil(Battle& b, double seconds) {
  while (engine::Time::realTime() + 1e-9 < seconds) b.step();
}

TEST(BattleStart, ASecondStartDuringTheFadeBuildsNoSecondSetOfDeployButtons) {
  Battle b("1");
  b.step();
  // Waits on real time: the start panel holds the time scale at 0, so game time would never reach
  // 0.10 and the loop would not end.
  runUntil(b, 0.10);
  b.click(b.centreOf("Canvas/Start panel/Start button"));
  ASSERT_EQ(engine::Time::timeScale(), 1);
  runUntil(b, 0.25);
  // Guards the setup: were the panel already gone, the second click would miss the button and the
  // test would prove nothing.
  ASSERT_TRUE(b.shown("Canvas/Start panel")) << "still fading";
  b.click(b.centreOf("Canvas/Start panel/Start button"));

  game::CharacterManager& army = b.army();
  size_t withButton = 0;
  for (const game::Troop& troop : army.troops) withButton += troop.button ? 1 : 0;
  ASSERT_GT(withButton, 1u);
  // A troop keeps a reference to one button only, so a second set would show as twice withButton
  // children in the list.
  EXPECT_EQ(army.characterList->children().size(), withButton);
  for (engine::Object* button : army.characterList->children()) {
    const auto& troop = army.troops[std::stoul(button->name())];
    EXPECT_EQ(troop.button.get(), button) << "troop " << button->name();
  }
  // Every button on the bar follows the gold: the archer's 150 is too dear at 100.
  game::CharacterManager::gold = 100;
  b.step();
  for (engine::Object* button : army.characterList->children()) {
    const int price = army.troops[std::stoul(button->name())].troopCosts;
    // Strictly dearer: at 100 gold the swordsman at 100 stays white and the archer at 150 turns
    // grey.
    EXPECT_EQ(button->get<engine::ui::Image>()->color, price > 100 ? kGrey : kWhite) << "troop " << button->name();
  }
}

TEST(BattleStart, TheShopOpensOnlyBeforeTheStart) {
  Battle b("1");
  b.step();
  b.click(b.centreOf("Canvas/Start panel/Units button"));
  EXPECT_TRUE(b.shown("Unit shop/shop panel")) << "before the start the shop opens";
  // Hidden again by hand, so that the later checks can only see a fresh opening.
  b.world().findByPath("Unit shop/shop panel")->setShown(false);

  b.click(b.centreOf("Canvas/Start panel/Start button"));
  ASSERT_TRUE(b.shown("Canvas/Start panel")) << "still fading";
  b.click(b.centreOf("Canvas/Start panel/Units button"));
  EXPECT_FALSE(b.shown("Unit shop/shop panel"));
  b.run(2);
  EXPECT_FALSE(b.shown("Unit shop/shop panel"));
  EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST(BattleStart, AShopLeftOpenClosesWhenTheBattleStarts) {
  Battle b("1");
  b.step();
  b.call("Manager", "startGame");  // the shop window covers the start button; a bound call reaches it
  // Opened after startGame has returned, so the closing has to come from the next step; closing
  // inside the call alone would not pass.
  b.world().findByPath("Unit shop/shop panel")->setShown(true);
  b.step();
  EXPECT_FALSE(b.shown("Unit shop/shop panel"));
}

TEST(DeployButtons, HoveringAButtonShowsItsStatistics) {
  Battle b("1");
  b.startBattle();
  b.run(0.5);
  engine::Object* swordsman = b.army().troops[0].button.get();
  ASSERT_NE(swordsman, nullptr);
  engine::Object* stats = swordsman->findChild("Stats");
  ASSERT_NE(stats, nullptr);
  EXPECT_FALSE(stats->shownSelf());
  b.pointTo(swordsman->get<engine::ui::RectLayout>()->screenRect().center());
  EXPECT_TRUE(stats->shownSelf());
  EXPECT_EQ(stats->getInChildren<engine::ui::Text>(true)->text, "Price: 100\n Damage: 12\n Lives: 120");
  b.pointTo({640, 400});
  EXPECT_FALSE(stats->shownSelf());
}

// The touch layer is shown only on devices that ask for it.
class TouchBattle : public ::testing::Test {
 protected:
  static void touchDevice() { game::Mobile::enabledOnThisDevice = true; }
  // The camera-turn button, pressed as the player presses it.
  static void turnCamera(Battle& b) {
    b.click(b.centreOf("Mobile/Buttons/Camera turn button"));
  }
  // True only if the ray through the middle of the screen meets the ground itself; a miss or a
  // unit in the way gives false.
  static bool centreMeetsTheField() {
    engine::RaycastHit hit;
    const engine::Ray ray = engine::Camera::main()->screenPointToRay(
        {engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f});
    return engine::Physics::raycast(ray, hit) && hit.object->compareTag("Battle ground");
  }
};

TEST_F(TouchBattle, AQuarterTurnKeepsTheFieldInViewAndTheBombAimFollowing) {
  Battle b("1", touchDevice);
  b.startBattle();
  b.run(0.5);
  ASSERT_TRUE(centreMeetsTheField());
  engine::Object* camera = &engine::Camera::main()->object();
  // A turn about the vertical axis leaves forward().y unchanged, so this one number stands for the
  // pitch.
  const float pitch = camera->forward().y;

  turnCamera(b);
  b.step();
  EXPECT_EQ(b.prefs().getInt("camera"), 0);
  EXPECT_NEAR(camera->forward().y, pitch, 1e-4) << "the view keeps its pitch";
  EXPECT_NEAR(camera->right().y, 0, 1e-4) << "the horizon stays level";
  EXPECT_TRUE(centreMeetsTheField());
  // forward() has length 1, so looking down lowers x to the cosine of the pitch; the tolerance of
  // 0.3 accepts x from 0.7, a pitch of about 45 degrees.
  EXPECT_NEAR(camera->forward().x, 1, 0.3f) << "the view now comes from the other side of the field's axis";

  b.call("CharacterManager", "placeBomb");
  engine::Object* light = b.army().bombRange.get();
  ASSERT_NE(light, nullptr);
  for (const Vec2 at : {Vec2(500, 300), Vec2(800, 250)}) {
    b.pointTo(at);
    engine::RaycastHit hit;
    // The expected point comes from a ray through the same pixel of the turned camera, so a light
    // still aimed by the earlier view would lie elsewhere.
    ASSERT_TRUE(engine::Physics::raycast(engine::Camera::main()->screenPointToRay(at), hit));
    EXPECT_TRUE(light->shownSelf());
    EXPECT_NEAR(light->position().x, hit.point.x, 1e-3);
    EXPECT_NEAR(light->position().z, hit.point.z, 1e-3);
  }

  for (int turn = 2; turn <= 4; ++turn) turnCamera(b);
  EXPECT_EQ(b.prefs().getInt("camera"), 1);
  EXPECT_TRUE(centreMeetsTheField());
}

TEST_F(TouchBattle, DeployModeSwitchedOffStaysOffAndShowsSoAfterARestart) {
  Battle b("1", touchDevice);
  b.startBattle();
  b.run(0.5);
  engine::Object* deploy = b.world().findByPath("Mobile/Buttons/Deploy units button");
  ASSERT_NE(deploy, nullptr);
  EXPECT_EQ(deploy->get<engine::ui::Image>()->color, kRed);
  b.click(b.centreOf("Mobile/Buttons/Deploy units button"));
  ASSERT_FALSE(game::MobileModes::deployMode);
  EXPECT_EQ(deploy->get<engine::ui::Image>()->color, kWhite);

  b.call("Manager", "restart");
  b.step();
  b.startBattle();
  b.run(0.5);
  // Looked up again: the earlier pointer belongs to the scene that the restart replaced.
  deploy = b.world().findByPath("Mobile/Buttons/Deploy units button");
  ASSERT_NE(deploy, nullptr);
  EXPECT_FALSE(game::MobileModes::deployMode);
  EXPECT_EQ(deploy->get<engine::ui::Image>()->color, kWhite) << "the button shows the kept mode";
  b.tap({-40, 0, 0});
  EXPECT_TRUE(b.world().findAllWithTag("Knight").empty());
  b.click(b.centreOf("Mobile/Buttons/Deploy units button"));
  EXPECT_EQ(deploy->get<engine::ui::Image>()->color, kRed);
  // The same tap now yields a knight, so the empty field before was due to the mode and not to the
  // point or the gold.
  b.tap({-40, 0, 0});
  EXPECT_EQ(b.world().findAllWithTag("Knight").size(), 1u);
}

}  // namespace
