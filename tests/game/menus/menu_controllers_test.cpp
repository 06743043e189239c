// The main menu, the quit confirmation, the mode select and the back-to-menu key.
#include <gtest/gtest.h>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "game/core/preference_keys.h"
#include "game/menus/back_to_menu.h"
#include "game/menus/menu_links.h"
#include "game/menus/menu_manager.h"
#include "game/menus/now_loading.h"
#include "game/menus/on_off_select.h"
#include "game/menus/quit_menu.h"
#include "menu_world.h"

namespace {

using menus_test::MenuWorld;
using Strings = std::vector<std::string>;

constexpr int kFramesPerSecond = 60;

// A controller of type T on "Menu" with its tap sound, and the buttons the tests tap.
template <class T>
class ControllerTest : public ::testing::Test {
 protected:
  // Builds the same menu for each controller type, so T must have a menuTapSfx member. The six
  // buttons stand 6 units apart, from x = -15 to x = 15, and one frame lets the controller start
  // before the log is cleared.
  void SetUp() override {
    w.addCamera();
    engine::Object* menu = w.object("Menu");
    menu->add<engine::AudioSource>()->playOnAwake = false;
    controller = menu->add<T>();
    controller->menuTapSfx = "menu_tap";
    for (int i = 1; i <= 6; ++i)
      buttons.push_back(w.addButton("MenuButton_0" + std::to_string(i), {-15.0f + 6.0f * static_cast<float>(i - 1), 0, 0}));
    w.frames(1);
    w.requests().log.clear();  // the start's request to keep the screen awake
  }
  // Buttons are numbered from 1, as in their names, so button(1) is the first element of the
  // vector.
  engine::Object& button(int n) { return *buttons[static_cast<size_t>(n - 1)]; }
  // Holds the back key for `frames` frames, then lets it go.
  void holdBack(int frames) {
    // Key changes are queued and the release is not followed by a frame here, so on return the log
    // holds just what the held frames caused.
    w.input().queueKey("escape", true);
    w.frames(frames);
    w.input().queueKey("escape", false);
  }
  MenuWorld w;
  T* controller = nullptr;
  std::vector<engine::Object*> buttons;
};

using MainMenu = ControllerTest<game::menuManager>;
using QuitMenu = ControllerTest<game::quitmenu>;
using ModeSelect = ControllerTest<game::ONOFFSELECT>;

// Time and volume are set to other values first, so that a second manager has something to reset.
// The resets must be done as soon as it is added, while the request to stay awake is checked after
// a frame.
TEST_F(MainMenu, EntryResetsTimeVolumeAndSoundKeyAndKeepsTheScreenAwake) {
  engine::Time::setTimeScale(0);
  engine::AudioListener::setVolume(0.2f);
  w.object("Second menu")->add<game::menuManager>();
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(engine::AudioListener::volume(), 1);
  EXPECT_EQ(w.prefs().getInt(game::keys::soundEnabled), 1);
  w.frames(1);
  EXPECT_EQ(w.requests().log, Strings{"awake"});
}

// The wait is 150 frames at 60 a second: nothing is loaded after 148, and the map is loaded after
// 151. The press, fade, sound and tapped object are checked before that, as they belong to the tap
// itself.
TEST_F(MainMenu, PlayPressesTheButtonFadesAndLoadsTheLevelMapAfterTwoAndAHalfSeconds) {
  w.tap(button(1));
  EXPECT_EQ(button(1).localScale(), engine::Vec3(6.8f, 0.001f, 2.2f));
  EXPECT_TRUE(game::nowLoading::canFade);
  EXPECT_EQ(controller->object().get<engine::AudioSource>()->clip(), "menu_tap");
  EXPECT_EQ(controller->objectTapped.get(), &button(1));
  w.frames(static_cast<int>(2.5 * kFramesPerSecond) - 2);
  EXPECT_TRUE(w.loaded().empty());
  w.frames(3);
  EXPECT_EQ(w.loaded(), Strings{"levelselect"});
}

TEST_F(MainMenu, PagesOpenInTheTapFrameAndTheMenuStays) {
  const auto& links = game::MenuLinks::get();
  // An empty address would make the comparisons below say nothing about which page was opened, so
  // the test stops here.
  ASSERT_FALSE(links.storePage.empty());
  const std::pair<int, std::string> cases[] = {{2, links.storePage}, {3, links.makerPage}, {5, links.privacyPage}};
  for (const auto& [n, address] : cases) {
    w.requests().log.clear();
    w.tap(button(n));
    EXPECT_EQ(w.requests().log, Strings{"url " + address}) << n;
    EXPECT_EQ(button(n).localScale(), engine::Vec3(4, 0.4f, 2)) << "pages do not press the button";
  }
  // Four seconds is longer than the 2.5-second wait of the play button, so a load started by
  // mistake would show up.
  w.frames(4 * kFramesPerSecond);
  EXPECT_TRUE(w.loaded().empty());
  EXPECT_FALSE(game::nowLoading::canFade);
}

TEST_F(MainMenu, ShareSendsSubjectAndBodyAtTheEndOfTheFrame) {
  controller->subject = "Castles";
  controller->body = "Come and play";
  w.tap(button(6));
  EXPECT_EQ(w.requests().log, Strings{"share Castles|Come and play|Share Via"});
  EXPECT_TRUE(w.loaded().empty());
}

TEST_F(MainMenu, SubjectAndBodyDefaultToTheConfiguredShareText) {
  EXPECT_EQ(controller->subject, game::MenuLinks::get().shareSubject);
  EXPECT_EQ(controller->body, game::MenuLinks::get().shareBody);
  EXPECT_FALSE(controller->body.empty());
}

// Each frame with the key held asks for its own advert, five in all. The waits started in those
// frames must still end in one load, not five.
TEST_F(MainMenu, BackHeldAsksForAnAdvertEveryFrameAndTheFirstLoadEndsTheRest) {
  holdBack(5);
  EXPECT_EQ(w.requests().count("advert"), 5u);
  w.frames(kFramesPerSecond);
  EXPECT_EQ(w.loaded(), Strings{"quit"});
}

TEST_F(MainMenu, TapOnNothingKeepsTheLastTappedObject) {
  w.tap(button(2));
  engine::Object* empty = w.object("Nothing here");
  empty->setPosition({0, 0, 8});  // off every button, inside the view
  w.tap(*empty);
  EXPECT_EQ(controller->objectTapped.get(), &button(2));
}

// The wait counts scaled time. The 300 frames at scale 0 are twice its length and bring it no
// nearer, so the load comes only after another 2.5 seconds at normal speed.
TEST_F(MainMenu, AWaitStartedWhilePausedLastsUntilTimeRunsAgain) {
  w.tap(button(1));
  engine::Time::setTimeScale(0);
  w.frames(5 * kFramesPerSecond);
  EXPECT_TRUE(w.loaded().empty());
  engine::Time::setTimeScale(1);
  w.frames(static_cast<int>(2.5 * kFramesPerSecond) + 2);
  EXPECT_EQ(w.loaded(), Strings{"levelselect"});
}

TEST_F(QuitMenu, YesQuitsAtOnceWithoutALoad) {
  w.tap(button(1));
  EXPECT_EQ(w.requests().log, Strings{"quit"});
  EXPECT_FALSE(game::nowLoading::canFade);
}

// The store button is tapped first because it starts no wait, so the single load at the end can
// come only from the second button.
TEST_F(QuitMenu, NoReturnsToTheMenuAfterHalfASecondAndStoreOpensAtOnce) {
  w.tap(button(3));
  EXPECT_EQ(w.requests().log, Strings{"url " + game::MenuLinks::get().storePage});
  w.tap(button(2));
  EXPECT_EQ(button(2).localScale(), engine::Vec3(6.8f, 0.001f, 2.2f));
  w.frames(kFramesPerSecond / 2 + 1);
  EXPECT_EQ(w.loaded(), Strings{"menu"});
}

// Ten held frames and a further second would be enough for a half-second wait to finish, so the
// empty lists show that none was started.
TEST_F(QuitMenu, TheBackKeyDoesNothing) {
  holdBack(10);
  w.frames(kFramesPerSecond);
  EXPECT_TRUE(w.requests().log.empty());
  EXPECT_TRUE(w.loaded().empty());
}

// The advert is asked for before the banner is hidden, the reverse of the level map's order. Both
// requests come with the tap, well before the load.
TEST_F(ModeSelect, OnlineAsksForTheAdvertThenHidesTheBannerAndLoadsTheOnlineMenu) {
  w.tap(button(1));
  EXPECT_EQ(w.requests().log, (Strings{"advert", "hide banner"}));
  w.frames(static_cast<int>(2.5 * kFramesPerSecond) + 1);
  EXPECT_EQ(w.loaded(), Strings{"Start Menu"});
}

TEST_F(ModeSelect, CampaignLoadsTheLevelMap) {
  w.tap(button(2));
  EXPECT_TRUE(w.requests().log.empty());
  w.frames(static_cast<int>(2.5 * kFramesPerSecond) + 1);
  EXPECT_EQ(w.loaded(), Strings{"levelselect"});
}

// One held frame gives one advert. The way back waits half a second, not the 2.5 seconds of the
// two mode buttons.
TEST_F(ModeSelect, BackAsksForAnAdvertAndLoadsTheMenu) {
  holdBack(1);
  EXPECT_EQ(w.requests().log, Strings{"advert"});
  w.frames(kFramesPerSecond / 2 + 1);
  EXPECT_EQ(w.loaded(), Strings{"menu"});
}

// This component needs no camera or buttons, so the test builds its own world instead of using the
// fixture. The log is checked before another frame runs, so it holds the advert of the single held
// frame.
TEST(BackToMenu, HeldBackAsksForAnAdvertAndLoadsTheMenu) {
  MenuWorld w;
  w.object("Back")->add<game::BACKTOMENU>();
  w.frames(1);
  EXPECT_EQ(engine::Time::timeScale(), 1);
  w.input().queueKey("escape", true);
  w.frames(1);
  w.input().queueKey("escape", false);
  EXPECT_EQ(w.requests().log, Strings{"advert"});
  EXPECT_TRUE(game::nowLoading::canFade);
  w.frames(kFramesPerSecond / 2 + 1);
  EXPECT_EQ(w.loaded(), Strings{"menu"});
}

}  // namespace
