// What the level map shows beyond the locks (a mark per level won, a star on the next level), and
// what happens when a menu's scene cannot be opened: the menu comes back and says so.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/canvas.h"
#include "game/core/preference_keys.h"
#include "game/menus/level_map_marks.h"
#include "game/menus/level_select_manager.h"
#include "game/menus/level_table.h"
#include "game/menus/now_loading.h"
#include "menu_world.h"

namespace {

using menus_test::MenuWorld;

struct Progress {
  std::vector<int> won;
  int next;  // 0: every level won
};

class LevelMapMarks : public ::testing::TestWithParam<Progress> {};

// Progress is saved before the marks component is added. Each button gets a label with a "Won" and
// a "Next" child, and after one frame only the marks that fit the progress may be shown.
TEST_P(LevelMapMarks, MarksEveryWonLevelAndStarsTheNextOne) {
  MenuWorld w;
  for (int level : GetParam().won) w.prefs().setInt(game::keys::savedLevel(level), 1);
  for (int level = 1; level <= game::levels::count; ++level) {
    engine::Object* button = w.object(game::levels::buttonName(level));
    // Red starts at exactly 0.5, so the check below can take any higher value as a sign that the
    // button was brightened.
    button->add<engine::MeshRenderer>()->setColor({0.5f, 0.2f, 0.1f, 1});
    engine::Object* label = w.world().create("Label", button);
    w.world().create("Won", label);
    w.world().create("Next", label);
  }
  w.object("Level locks")->add<game::LevelMapMarks>();
  w.frames(1);

  EXPECT_EQ(game::LevelMapMarks::nextLevel(), GetParam().next);
  for (int level = 1; level <= game::levels::count; ++level) {
    SCOPED_TRACE(level);
    engine::Object* button = w.world().findByName(game::levels::buttonName(level));
    const bool won = std::count(GetParam().won.begin(), GetParam().won.end(), level) > 0;
    EXPECT_EQ(button->findChild("Label/Won")->shownSelf(), won);
    EXPECT_EQ(button->findChild("Label/Next")->shownSelf(), level == GetParam().next);
    EXPECT_EQ(button->get<engine::MeshRenderer>()->color().r > 0.5f, level == GetParam().next) << "only the next is brighter";
  }
}

// In each row the next level is the lowest one missing from the won list: with 1 and 3 won it is
// 2, and with all 26 won there is none, hence 0.
INSTANTIATE_TEST_SUITE_P(Progress, LevelMapMarks,
                         ::testing::Values(Progress{{}, 1}, Progress{{1, 2, 3}, 4},
                                           // a gap: the first level not won after a won one
                                           Progress{{2, 3}, 1}, Progress{{1, 3}, 2},
                                           Progress{{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                     14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26},
                                                    0}));

// The online button leads to "Start Menu", which is declared missing here, so tapping it starts a
// normal fade and wait that end in a failed load.
class MissingScene : public ::testing::Test {
 protected:
  void SetUp() override {
    w.makeMissing("Start Menu");
    w.addCamera();
    w.object("Level select")->add<game::levelselectmanager>();
    online = w.addButton("multiplayer", {0, 0, -6});
    engine::Object* label = w.world().create("Label", online);
    label->add<engine::ui::Canvas>()->renderMode = engine::ui::RenderMode::WorldSpace;
    labelAlpha = label->add<engine::ui::AlphaGroup>();
    plane = w.object("Loading screen");
    plane->add<engine::MeshRenderer>()->setColor({0, 0, 0, 1});
    notice = w.object("Notice");
    loading = plane->add<game::nowLoading>();
    loading->notice = engine::ObjectRef(notice);
    // One frame runs before any tap so that the components have started; the first test relies on
    // the notice being hidden by then.
    w.frames(1);
  }
  float planeAlpha() const { return plane->get<engine::MeshRenderer>()->color().a; }

  MenuWorld w;
  engine::Object* online = nullptr;
  engine::Object* plane = nullptr;
  engine::Object* notice = nullptr;
  engine::ui::AlphaGroup* labelAlpha = nullptr;
  game::nowLoading* loading = nullptr;
};

// At 60 frames a second the half-second wait is 30 frames. The check after 20 frames falls inside
// the fade, and the one after 40 falls past the failed load, when the plane, labels, button and
// fade flag must all be back as they were.
TEST_F(MissingScene, TheFadeComesBackTheButtonIsRestoredAndThePlayerIsTold) {
  EXPECT_FALSE(notice->shownSelf());
  // The scale is taken before the tap, because the tap squashes the button and the failed load has
  // to restore it.
  const engine::Vec3 scale = online->localScale();
  w.tap(*online);
  w.frames(20);  // the fade is under way: the plane covers the menu and the labels fade with it
  EXPECT_GT(planeAlpha(), 0.5f);
  EXPECT_LT(labelAlpha->alpha, 0.5f);

  w.frames(20);  // past the half-second wait, the failed load and the frame after it
  EXPECT_TRUE(w.loaded().empty());
  EXPECT_EQ(planeAlpha(), 0);
  EXPECT_EQ(labelAlpha->alpha, 1);
  EXPECT_FALSE(game::nowLoading::canFade);
  EXPECT_EQ(online->localScale(), scale);
  EXPECT_TRUE(notice->shownSelf());

  // The notice's time is turned into frames from the component's own field, with two frames to
  // spare, so changing noticeSeconds does not break the test.
  w.frames(static_cast<int>(loading->noticeSeconds * 60) + 2);
  EXPECT_FALSE(notice->shownSelf());
}

// The first 40 frames use up the failed load. A level tap must then go through as usual, and the
// list holds one entry because the failed load is not recorded in it.
TEST_F(MissingScene, TheMenuStillWorksAfterwards) {
  w.tap(*online);
  w.frames(40);
  // The new button stands away from the online one, so the tap can hit only this level.
  engine::Object* level = w.addButton(game::levels::buttonName(3), {6, 0, 0});
  w.tap(*level);
  w.frames(40);
  ASSERT_EQ(w.loaded().size(), 1u);
  EXPECT_EQ(w.loaded()[0], "scene1");
}

}  // namespace
