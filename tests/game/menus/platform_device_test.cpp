// Without a device of its own, the game's requests go to the platform layer.
#include <gtest/gtest.h>

#include "engine/platform/platform.h"
#include "game/menus/desktop_share_bridge.h"
#include "game/menus/device.h"
#include "game/menus/menu_links.h"

namespace {

// The platform layer keeps its records for the whole process, so they are reset on both sides of
// each test. Otherwise a quit request or an address from one test would be seen by the next.
class PlatformDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    game::Device::setCurrent(nullptr);
    engine::Platform::reset();
  }
  void TearDown() override { engine::Platform::reset(); }
};

TEST_F(PlatformDevice, PagesQuitAndTheAwakeScreenReachThePlatform) {
  game::openWebPage("https://battlements.example.com/privacy");
  EXPECT_EQ(engine::Platform::lastOpenedUrl(), "https://battlements.example.com/privacy");
  game::openWebPage("mailto:someone@example.com");  // the platform would, the menus do not
  // Still the earlier address, so the second one was stopped before it reached the platform.
  EXPECT_EQ(engine::Platform::lastOpenedUrl(), "https://battlements.example.com/privacy");

  // Each flag is seen false before the call, so the true after it can only come from that call.
  EXPECT_FALSE(engine::Platform::keepAwake());
  game::Device::current().keepScreenAwake();
  EXPECT_TRUE(engine::Platform::keepAwake());

  EXPECT_FALSE(engine::Platform::quitRequested());
  game::Device::current().quit();
  EXPECT_TRUE(engine::Platform::quitRequested());
}

TEST_F(PlatformDevice, DesktopSharingPutsTheMessageOnThePlatformClipboard) {
  game::DesktopShareBridge().share("Castles", "Come and play", "Share Via");
  // Subject and text are joined by a line break; the title is not part of the copied message.
  EXPECT_EQ(engine::Platform::clipboardText(), "Castles\nCome and play");
}

}  // namespace
