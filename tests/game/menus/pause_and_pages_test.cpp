// The battle's pause menu, the page sequence, the time stopper and the short-lived stone.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "game/menus/level_menu.h"
#include "game/menus/page_sequence.h"
#include "game/menus/stone.h"
#include "game/menus/time_stop.h"
#include "menu_world.h"

namespace {

using Strings = std::vector<std::string>;

// Drives the pause menu through the back key and its button operations. The panel starts hidden,
// as a battle would have it, and one frame passes before a test acts.
class PauseMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    panel = w.object("Pause panel");
    panel->setShown(false);
    menu = w.object("Battle menus")->add<game::levelmenu>();
    menu->pausemenu = panel;
    w.frames(1);
  }
  void pressBack() {
    // Only the press is queued and no release, so the key stays down in the frames that follow.
    w.input().queueKey("escape", true);
    w.frames(1);
  }
  menus_test::MenuWorld w;
  engine::Object* panel = nullptr;
  game::levelmenu* menu = nullptr;
};

TEST_F(PauseMenu, BackPausesOnceWhileTheBattleRunsAndContinueResumes) {
  pressBack();
  EXPECT_EQ(engine::Time::timeScale(), 0);
  EXPECT_TRUE(panel->shownSelf());
  EXPECT_EQ(w.requests().log, Strings{"advert"});
  w.frames(5);  // held, not pressed again
  // Still the single advert: a held key must not pause again on each frame.
  EXPECT_EQ(w.requests().log.size(), 1u);
  menu->gameContinue();
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_FALSE(panel->shownSelf());
}

TEST_F(PauseMenu, BackDoesNothingWhileTimeStands) {
  // Time already stands, as when something else has paused the battle, so the key must neither
  // open the panel nor ask for an advert.
  engine::Time::setTimeScale(0);
  pressBack();
  EXPECT_FALSE(panel->shownSelf());
  EXPECT_TRUE(w.requests().log.empty());
}

TEST_F(PauseMenu, ButtonsLoadAtOnceWithTheirAdverts) {
  menu->home();
  // The load goes through in this frame, which is why a new menu has to be made before nextlevel()
  // can be tried.
  w.frames(1);
  // The load took the menu with its scene; the next battle's menu is a new one.
  w.object("Battle menus")->add<game::levelmenu>()->nextlevel();
  w.frames(1);
  EXPECT_EQ(w.loaded(), (Strings{"menu", "levelselect"}));
  EXPECT_EQ(w.requests().log, (Strings{"banner", "banner"}));
}

TEST(PauseReplay, ReloadsTheActiveSceneByItsBuildIndex) {
  menus_test::MenuWorld w;
  // Makes scene1 the active scene, so replay() has a build index to reload. The list of loads then
  // holds the name twice, once for this call and once for the replay.
  ASSERT_TRUE(w.engine().loadSceneNow("scene1"));
  auto* menu = w.object("Battle menus")->add<game::levelmenu>();
  menu->replay();
  w.frames(1);
  EXPECT_EQ(w.loaded(), (Strings{"scene1", "scene1"}));
  EXPECT_EQ(w.requests().log, Strings{"advert"});
}

TEST(PageSequence, PagesFollowEachOtherPausedAndTheLastLetsTimeRun) {
  menus_test::MenuWorld w;
  engine::Object* pages[6];
  engine::Object* holder = w.object("Pages");
  auto* sequence = holder->add<game::DESTROY>();
  engine::ObjectRef* fields[] = {&sequence->image,  &sequence->image2, &sequence->image3,
                                 &sequence->image4, &sequence->image5, &sequence->image6};
  // Puts the same object in the component's field and in the test's array. This is done before the
  // first frame, so the pages are there when the sequence starts.
  for (int i = 0; i < 6; ++i) *fields[i] = pages[i] = w.object("Page " + std::to_string(i + 1));
  w.frames(1);
  EXPECT_EQ(engine::Time::timeScale(), 0);
  // Gives the number of the one visible page, 0 if none is, and -1 if there are several. With
  // pages 2 and 5 shown, n becomes 2, then -1, and a further page would leave it at -1.
  auto shownPage = [&] {
    int n = 0;
    for (int i = 0; i < 6; ++i)
      if (pages[i]->shownSelf()) n = n ? -1 : i + 1;
    return n;
  };
  EXPECT_EQ(shownPage(), 1);
  const std::vector<std::function<void()>> turns = {
      [&] { sequence->DestroyObject(); }, [&] { sequence->DestroyObject2(); }, [&] { sequence->DestroyObject3(); },
      [&] { sequence->DestroyObject4(); }, [&] { sequence->DestroyObject5(); }};
  for (int i = 0; i < 5; ++i) {
    // Time is set running before each turn, so the 0 found afterwards comes from the turn itself
    // and is not left over from the page before.
    engine::Time::setTimeScale(1);
    turns[static_cast<size_t>(i)]();
    EXPECT_EQ(engine::Time::timeScale(), 0);
    // Turn i leads from page i + 1 to page i + 2: the first (i = 0) shows page 2, the last (i = 4)
    // page 6.
    EXPECT_EQ(shownPage(), i + 2);
  }
  sequence->DestroyObject6();
  EXPECT_EQ(shownPage(), 0);
  EXPECT_EQ(engine::Time::timeScale(), 1);
  // The component removes itself after the last page, so it is looked up through its holder; the
  // sequence pointer must not be used from here on.
  EXPECT_EQ(holder->get<game::DESTROY>(), nullptr);
}

TEST(TimeStop, HoldsTimeOnlyWhileShown) {
  menus_test::MenuWorld w;
  engine::Object* panel = w.object("Panel");
  panel->add<game::Timestop>();
  w.frames(1);
  // Undoes the stop made so far, so the next frame shows that time is held again and not just
  // stopped once.
  engine::Time::setTimeScale(1);
  w.frames(1);
  EXPECT_EQ(engine::Time::timeScale(), 0);
  panel->setShown(false);
  engine::Time::setTimeScale(1);
  w.frames(1);
  EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST(Stone, IsGoneEightTenthsOfAGameSecondAfterItStarts) {
  menus_test::MenuWorld w;
  // A reference instead of a plain pointer, because it turns false once the object is destroyed
  // and can still be tested then.
  engine::ObjectRef rock = w.object("Stone");
  rock->add<game::stone>();
  w.frames(1);  // starts
  // 45 frames are 0.75 s, just short of 0.8 s; the five after them make 50 frames, or 0.83 s, just
  // past it.
  w.frames(45);
  EXPECT_TRUE(rock);
  w.frames(5);
  EXPECT_FALSE(rock);
}

}  // namespace
