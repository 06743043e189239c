// The loading screen: hidden until a scene change is pending, then one fade to opaque.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"
#include "game/menus/now_loading.h"
#include "menu_world.h"

namespace {

// The two places the component moves the screen between. SetUp puts the plane at neither, so
// finding it at one of them proves that the component moved it.
constexpr engine::Vec3 kOutOfView{0, -3, 0};
constexpr engine::Vec3 kInView{0, 7.5f, 0};

class LoadingScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    plane = w.object("Loading screen");
    plane->setPosition({4, 4, 4});
    renderer = plane->add<engine::MeshRenderer>();
    // Starts opaque and with three different channels, so the tests can see that alpha is cleared
    // at the start and that the fade leaves the colour itself alone.
    renderer->setColor({0.1f, 0.2f, 0.3f, 1});
    screen = plane->add<game::nowLoading>();
  }
  float alpha() const { return renderer->color().a; }
  menus_test::MenuWorld w;
  engine::Object* plane = nullptr;
  engine::MeshRenderer* renderer = nullptr;
  game::nowLoading* screen = nullptr;
};

TEST_F(LoadingScreen, StartsOutOfViewAndClearAndDropsARequestLeftFromTheLastScene) {
  // Raised before the first frame, so it is already waiting when the component starts.
  game::nowLoading::canFade = true;
  w.frames(1);
  EXPECT_FALSE(game::nowLoading::canFade);
  EXPECT_FALSE(screen->fadeFlag);
  EXPECT_EQ(plane->position(), kOutOfView);
  EXPECT_EQ(renderer->color(), (engine::Color{0.1f, 0.2f, 0.3f, 0}));
  // Sixty frames are one second, twice the length of a fade, so a request that had survived would
  // show by now.
  w.frames(60);
  EXPECT_EQ(plane->position(), kOutOfView);
  EXPECT_EQ(alpha(), 0);
}

TEST_F(LoadingScreen, FadesInOnceOverHalfASecondHoweverOftenTheRequestIsRaised) {
  w.frames(1);
  float last = 0;
  int framesToOpaque = 0;
  // The fade takes about 30 of these 45 frames; the rest leave room for a second fade, which would
  // show as a drop in alpha.
  for (int frame = 1; frame <= 45; ++frame) {
    game::nowLoading::canFade = true;  // every waiting routine raises it again
    w.frames(1);
    EXPECT_EQ(plane->position(), kInView);
    EXPECT_GE(alpha(), last) << "a second fade started at frame " << frame;
    last = alpha();
    // Keeps only the first opaque frame; 0 means not reached yet.
    if (!framesToOpaque && alpha() >= 1) framesToOpaque = frame;
  }
  EXPECT_TRUE(screen->fadeFlag);
  // Half a second at 60 frames a second is 30 frames, with one frame of slack either way.
  EXPECT_NEAR(framesToOpaque, 30, 1);
  EXPECT_EQ(renderer->color(), (engine::Color{0.1f, 0.2f, 0.3f, 1}));
}

TEST_F(LoadingScreen, StandsStillWhileTheGameIsPaused) {
  w.frames(1);
  game::nowLoading::canFade = true;
  // Six frames are 0.1 s of the 0.5 s fade, so the pause falls in the middle of it.
  w.frames(6);
  const float before = alpha();
  ASSERT_GT(before, 0);
  engine::Time::setTimeScale(0);
  w.frames(30);
  EXPECT_EQ(alpha(), before);
}

TEST(LoadingScreenWithoutRenderer, StillMovesIntoView) {
  menus_test::MenuWorld w;
  engine::Object* plane = w.object("Loading screen");
  plane->add<game::nowLoading>();
  w.frames(1);
  game::nowLoading::canFade = true;
  // Longer than a whole fade, so every stage of it runs without a renderer to colour.
  w.frames(40);
  EXPECT_EQ(plane->position(), kInView);
}

}  // namespace
