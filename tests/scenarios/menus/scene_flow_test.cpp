// The way through the menus on the game's own scenes: splash, main menu, level map, quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/binding.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/platform/platform.h"
#include "menu_flow.h"

namespace {

using menus_flow::MenuFlow;

// The loading plane waits at y -3 and sits at y 7.5 while it fades, so its position alone tells
// whether a fade is under way. Both are compared exactly with the position the game sets.
constexpr engine::Vec3 kPlaneOutOfView{0, -3, 0};
constexpr engine::Vec3 kPlaneInView{0, 7.5f, 0};

TEST(SceneFlow, TheSplashGivesWayToTheMenuAfterThreeSeconds) {
  MenuFlow f("");  // the first scene of the build
  ASSERT_TRUE(f.start());
  EXPECT_EQ(f.scene(), "splash");
  // The two runs bracket the change: 2.9 s is still too early, and 2.9 + 0.2 = 3.1 s is past it.
  // The 0.1 s on each side keeps the length of a frame from deciding the result.
  f.run(2.9);
  EXPECT_EQ(f.scene(), "splash");
  f.run(0.2);
  EXPECT_EQ(f.scene(), "menu");
}

// The delay is bracketed: still the menu 2.4 s after the tap, the level map by 2.6 s.
TEST(SceneFlow, PlayInTheMenuPressesTheButtonAndOpensTheLevelMapTwoAndAHalfSecondsLater) {
  MenuFlow f("menu");
  ASSERT_TRUE(f.start());
  f.frame();
  ASSERT_TRUE(f.tap("MenuButton_01"));
  EXPECT_EQ(f.find("MenuButton_01")->localScale(), engine::Vec3(6.8f, 0.001f, 2.2f));
  f.run(2.4);
  EXPECT_EQ(f.scene(), "menu");
  f.run(0.2);
  EXPECT_EQ(f.scene(), "levelselect");
}

TEST(SceneFlow, BackHeldInTheMenuReachesTheQuitConfirmationWhereYesEndsTheGame) {
  MenuFlow f("menu");
  ASSERT_TRUE(f.start());
  // The key stays down through both runs, so the hold adds up: 0.4 s is too short, 0.6 s is
  // enough.
  f.setBackKey(true);
  f.run(0.4);
  EXPECT_EQ(f.scene(), "menu");
  f.run(0.2);
  EXPECT_EQ(f.scene(), "quit");
  f.run(1);  // still held: the confirmation has no back action
  EXPECT_EQ(f.scene(), "quit");
  // The key is released before the tap, so that only the tap can be what ends the game.
  f.setBackKey(false);
  f.frame();

  EXPECT_FALSE(engine::Platform::quitRequested());
  ASSERT_TRUE(f.tap("MenuButton_01"));
  EXPECT_TRUE(engine::Platform::quitRequested());
}

TEST(SceneFlow, NoInTheQuitConfirmationGoesBackToTheMenu) {
  MenuFlow f("quit");
  ASSERT_TRUE(f.start());
  f.frame();
  ASSERT_TRUE(f.tap("MenuButton_02"));
  f.run(0.6);
  EXPECT_EQ(f.scene(), "menu");
  EXPECT_FALSE(engine::Platform::quitRequested());
}

TEST(SceneFlow, TheLoadingPlaneFadesOnceForAllRequestsAndTheNextSceneStartsClear) {
  MenuFlow f("menu");
  ASSERT_TRUE(f.start());
  f.frame();
  // A handle and not a plain pointer, because the load destroys the plane during the loop and the
  // handle then tests false.
  engine::ObjectRef plane = f.find("Loading screen");
  ASSERT_TRUE(plane);
  EXPECT_EQ(plane->position(), kPlaneOutOfView);
  EXPECT_EQ(menus_flow::alpha(*plane), 0);

  // Every frame the key is held starts one more change of scene, and each raises the fade request.
  f.setBackKey(true);
  // Holds the alpha of the frame before. A fade that began again would drop, say from 0.5 to 0,
  // and fail the comparison in the loop.
  float last = 0;
  for (int frames = 0; f.scene() == "menu"; ++frames) {
    ASSERT_LT(frames, 60 * 10) << "the menu never gave way to the quit confirmation";
    f.frame();
    if (!plane) break;  // the load took it
    EXPECT_EQ(plane->position(), kPlaneInView);
    EXPECT_GE(menus_flow::alpha(*plane), last) << "the fade started again";
    last = menus_flow::alpha(*plane);
  }
  // The last value seen before the load took the plane. It need not be exactly 1, since the load
  // may come before a frame shows the full value.
  EXPECT_GE(last, 0.9f);
  f.setBackKey(false);

  ASSERT_EQ(f.scene(), "quit");
  engine::ObjectRef next = f.find("Loading screen");
  ASSERT_TRUE(next);
  // A full second gives a request left over from the menu time to show itself.
  f.run(1);
  EXPECT_EQ(next->position(), kPlaneOutOfView) << "a request left from the menu must not fade the next scene";
  EXPECT_EQ(menus_flow::alpha(*next), 0);
}

TEST(SceneFlow, OneMusicPlayerPlaysOnThroughEveryEntryIntoTheScenesThatMakeIt) {
  MenuFlow f("menu");
  ASSERT_TRUE(f.start());
  f.frame();
  ASSERT_EQ(f.countNamed("musicPlayerStatic"), 1u);
  // Kept across the loads: the count alone would also be 1 if a new player had replaced the first.
  engine::ObjectRef player = f.find("musicPlayerStatic");

  ASSERT_TRUE(f.tap("MenuButton_01"));
  f.run(2.6);
  ASSERT_EQ(f.scene(), "levelselect");
  // Going back enters the menu a second time, which is where a second player could appear.
  f.setBackKey(true);
  f.run(0.6);
  f.setBackKey(false);
  ASSERT_EQ(f.scene(), "menu");
  f.frame();

  EXPECT_EQ(f.countNamed("musicPlayerStatic"), 1u);
  EXPECT_TRUE(player) << "the first player survives the loads";
}

TEST(SceneFlow, OneMusicLoopPlaysAtATimeTheOneTheSceneAsksFor) {
  MenuFlow f("levelselect");
  ASSERT_TRUE(f.start());
  f.frame();
  // The whole list is compared, so a second loop playing beside the right one fails as well as a
  // wrong one.
  EXPECT_EQ(menus_flow::loopsPlaying(f), std::vector<std::string>{"music_menu"});

  ASSERT_TRUE(f.tap("MenuButton_01"));
  f.run(1);
  ASSERT_EQ(f.scene(), "scene1");
  EXPECT_EQ(menus_flow::loopsPlaying(f), std::vector<std::string>{"music_battle"});
  // Checked again two seconds later, to catch a second loop that starts late.
  f.run(2);
  EXPECT_EQ(menus_flow::loopsPlaying(f), std::vector<std::string>{"music_battle"}) << "the kept player stays quiet";

  std::string error;
  ASSERT_TRUE(engine::invokeOperation(*f.find("Manager"), "Manager", "restart", {}, error)) << error;
  f.run(0.5);
  EXPECT_EQ(menus_flow::loopsPlaying(f), std::vector<std::string>{"music_battle"});

  ASSERT_TRUE(engine::invokeOperation(*f.find("Manager"), "Manager", "endGame", {}, error)) << error;
  f.run(0.5);
  ASSERT_EQ(f.scene(), "levelselect");
  EXPECT_EQ(menus_flow::loopsPlaying(f), std::vector<std::string>{"music_menu"}) << "back to the menu music";
}

}  // namespace
