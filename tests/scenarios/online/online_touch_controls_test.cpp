// The online battle's touch layer on the game's own battle scene: there only on touch devices,
// its buttons driven by the pointer as a finger drives them, and they and the troop row on screen
// and clear of the battle interface at the screen sizes the game runs on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"
#include "game/controls/cam_controller.h"
#include "game/core/troop.h"
#include "game/core/troop_buttons.h"
#include "game/online/game_ui.h"
#include "game/online/mobile_multiplayer.h"
#include "menu_flow.h"
#include "session.h"

namespace {

using menus_flow::AssetsCopy;
using menus_flow::MenuFlow;

// Sets how many troops and deploy buttons startMatch makes, and how many the overlap test expects
// in the list.
constexpr int kTroops = 7;  // the online castle's troop types

// The battle scene as it stands during a match, without a room: the match start is switched off so
// that it does not send a device without a connection back to the menu.
std::string battleWithoutMatchStart() {
  // Only the text in memory is changed. The caller writes it into its own copy of the assets, and
  // the source scene stays as it is.
  std::ifstream in(std::string(BM_SOURCE_DIR) + "/assets/scenes/Online battle.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string scene = text.str();
  // Has to match the scene file to the character, spaces and comma included, since the new setting
  // is inserted right behind the comma.
  const std::string component = "\"type\": \"InitializeGame\",";
  const size_t at = scene.find(component);
  // An ASSERT can't be used in a function that returns a value, so the test goes on after a
  // failure and the insert needs its own check. Without it, npos plus the 25 characters of the
  // component would wrap round to 24 and put the text near the start of the scene.
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) scene.insert(at + component.size(), " \"enabled\": false,");
  return scene;
}

// A battle on a private copy of the assets, driven frame by frame through a MenuFlow. Call
// startMatch first and check its result: until then there is no camera and there are no deploy
// buttons.
class OnlineTouchBattle {
 public:
  // The changed scene is written before the flow is made on the copy's root, so that the flow can
  // only load the changed one.
  explicit OnlineTouchBattle(bool touch) {
    assets_.writeScene("Online battle", battleWithoutMatchStart());
    flow_ = std::make_unique<MenuFlow>("Online battle", assets_.root().string(), touch);
  }

  // Loaded, the start banner gone and the game panel up with a deploy button per troop type, as
  // the match start leaves them; the player's camera, which comes with the castle, looks on.
  bool startMatch() {
    if (!flow_->start()) return false;
    // Made between the start and the first frame, so that this frame already has a main camera.
    eye_ = world().create("Player camera");
    eye_->add<engine::Camera>()->isMain = true;
    eye_->setPosition({0, 40, -30});
    // Turned by 30 degrees about the vertical axis, so the camera's right is not the world's x
    // axis and movement has to be measured along the camera's own axes.
    eye_->setRotation(engine::fromEuler({45, 30, 0}));
    flow_->frame();
    // A missing banner is accepted, whereas a missing battle interface, game panel or button
    // template makes the start fail.
    if (engine::Object* banner = find("Canvas/Start banner")) banner->setShown(false);
    auto* ui = world().findComponent<game::GameUI>();
    if (!ui || !ui->gamePanel || !ui->button) return false;
    ui->gamePanel->setShown(true);
    // Sized once before the loop, because the buttons are made from references to the elements,
    // and growing the vector on the way could move them.
    troops_.resize(kTroops);
    for (int i = 0; i < kTroops; ++i)
      game::createTroopButton(world(), *ui->button, ui->characterList.get(), false, i, troops_[i],
                              {{1, 1, 0, 1}, false, "Price: 100"});
    // One more frame with the new buttons in place, before a test measures or presses them.
    flow_->frame();
    return true;
  }

  MenuFlow& flow() { return *flow_; }
  engine::World& world() { return flow_->session().engine().world(); }
  engine::Object* find(std::string_view path) { return flow_->find(path); }
  engine::Object* buttons() { return find("Mobile multiplayer/Buttons"); }
  // Valid only after startMatch has succeeded, as the pointer is null before.
  engine::Object& eye() { return *eye_; }

  engine::ui::Rect rectOf(engine::Object& o) { return o.get<engine::ui::RectLayout>()->screenRect(); }

  // Moves the pointer to the middle of the object and changes the button within the same frame: a
  // rectangle at x 100 with width 60 is pressed at x 130. The button then stays as it is until the
  // next call, so a press followed by a run is a held finger.
  void pointerAt(engine::Object& o, bool down) {
    const engine::ui::Rect r = rectOf(o);
    flow_->session().input().queuePointer({r.x + r.width / 2, r.y + r.height / 2});
    flow_->session().input().queueMouseButton(0, down);
    flow_->frame();
  }
  // `name` of an object of the touch layer, or a path from the scene's top.
  void tap(std::string_view name) {
    engine::Object* o = name.find('/') == std::string_view::npos ? world().findByName(name) : find(name);
    ASSERT_NE(o, nullptr) << name;
    // Press and release each take a frame of their own, so a tap advances the game by two frames.
    pointerAt(*o, true);
    pointerAt(*o, false);
  }

 private:
  // Declared before the flow, because members are destroyed in reverse order and the flow must be
  // gone before the assets it runs on.
  AssetsCopy assets_;
  std::unique_ptr<MenuFlow> flow_;
  std::vector<game::Troop> troops_;
  engine::Object* eye_ = nullptr;
};

// Both passes use the same scene and differ only in the touch flag, so the flag alone decides. The
// layer object exists either way, and what changes is whether it is shown.
TEST(OnlineTouchControls, ALayerOfTouchButtonsOnlyOnATouchDevice) {
  for (const bool touch : {true, false}) {
    SCOPED_TRACE(touch ? "touch" : "mouse");
    OnlineTouchBattle battle(touch);
    ASSERT_TRUE(battle.startMatch());
    engine::Object* layer = battle.find("Mobile multiplayer");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->shown(), touch);
    EXPECT_EQ(battle.buttons()->shown(), touch);
  }
}

TEST(OnlineTouchControls, TheButtonsHideWhileTheSettingsMenuIsOpen) {
  OnlineTouchBattle battle(true);
  ASSERT_TRUE(battle.startMatch());
  battle.tap("Canvas/Game panel/Settings button");
  // One frame beyond the tap's own two, so that the touch layer can follow the opened menu.
  battle.flow().frame();
  EXPECT_FALSE(battle.buttons()->shown());
}

TEST(OnlineTouchControls, HeldArrowsMoveTheCameraAndTheModeButtonsShowTheirModes) {
  OnlineTouchBattle battle(true);
  ASSERT_TRUE(battle.startMatch());
  engine::Object& eye = battle.eye();

  engine::Object* left = battle.world().findByName("Left arrow");
  ASSERT_NE(left, nullptr);
  battle.pointerAt(*left, true);
  // Taken after the frame of the press, so the distance covers just the one second of the run.
  const engine::Vec3 before = eye.position();
  battle.flow().run(1.0);
  const engine::Vec3 moved = eye.position() - before;
  // The projection on the camera's right is negative for a move to the left. After one second it
  // should be minus the speed, give or take a fifth: with a speed of 10, between -12 and -8.
  EXPECT_NEAR(glm::dot(moved, eye.right()), -game::CamController::movespeed, 0.2f * game::CamController::movespeed);
  battle.pointerAt(*left, false);
  // Read after the frame of the release, so a last step taken in that frame doesn't count as
  // drifting on.
  const engine::Vec3 released = eye.position();
  battle.flow().run(0.5);
  EXPECT_LT(glm::length(eye.position() - released), 1e-4f) << "the camera stops with the finger";

  auto* deployImage = battle.world().findByName("Deploy units button")->get<engine::ui::Image>();
  auto* deployText = battle.find("Mobile multiplayer/Buttons/Deploy units button/Label")->get<engine::ui::Text>();
  // Deploy mode is on at first, so the first tap switches it off and the second on again. The
  // flag, the label and the colour have to change together: red for on, white for off.
  EXPECT_EQ(deployText->text, "DEPLOY MODE ENABLED");
  battle.tap("Deploy units button");
  EXPECT_FALSE(game::MobileMultiplayer::deployMode);
  EXPECT_EQ(deployText->text, "DEPLOY MODE DISABLED");
  EXPECT_EQ(deployImage->color, (engine::Color{1, 1, 1, 1}));
  battle.tap("Deploy units button");
  EXPECT_TRUE(game::MobileMultiplayer::deployMode);
  EXPECT_EQ(deployText->text, "DEPLOY MODE ENABLED");
  EXPECT_EQ(deployImage->color, (engine::Color{1, 0, 0, 1}));

  auto* touch = battle.world().findComponent<game::MobileMultiplayer>();
  auto* modeImage = battle.world().findByName("Switch selection mode button")->get<engine::ui::Image>();
  EXPECT_EQ(modeImage->sprite, touch->selectUnits);
  battle.tap("Switch selection mode button");
  EXPECT_TRUE(game::MobileMultiplayer::selectionModeMove);
  EXPECT_EQ(modeImage->sprite, touch->moveUnits);
  // Without this the sprite checks would prove nothing, since they would also pass if both modes
  // used the same picture.
  EXPECT_NE(touch->moveUnits, touch->selectUnits) << "the two modes look different";
  battle.tap("Switch selection mode button");
  EXPECT_FALSE(game::MobileMultiplayer::selectionModeMove);
  EXPECT_EQ(modeImage->sprite, touch->selectUnits);
}

// The modes are static members, so they outlive the scene. One tap on each button leaves both away
// from their starting values, which a battle that merely began afresh would not show.
TEST(OnlineTouchControls, TheNextBattleShowsTheModesThisOneLeft) {
  OnlineTouchBattle battle(true);
  ASSERT_TRUE(battle.startMatch());
  battle.tap("Deploy units button");
  battle.tap("Switch selection mode button");
  // The load replaces the scene's objects, so everything below is looked up again, including the
  // component whose sprite is compared.
  ASSERT_TRUE(battle.flow().session().engine().loadSceneNow("Online battle"));
  battle.flow().frame();
  EXPECT_EQ(battle.find("Mobile multiplayer/Buttons/Deploy units button/Label")->get<engine::ui::Text>()->text,
            "DEPLOY MODE DISABLED");
  EXPECT_EQ(battle.world().findByName("Deploy units button")->get<engine::ui::Image>()->color, (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(battle.world().findByName("Switch selection mode button")->get<engine::ui::Image>()->sprite,
            battle.world().findComponent<game::MobileMultiplayer>()->moveUnits);
}

TEST(OnlineTouchControls, SurrenderReturnsToTheOnlineMenu) {
  OnlineTouchBattle battle(true);
  ASSERT_TRUE(battle.startMatch());
  battle.tap("Surrender button");
  // Leaves time for the change of scene. No room was ever joined here, so giving up has to work
  // without one.
  battle.flow().run(1.0);
  EXPECT_EQ(battle.flow().scene(), "Start Menu");
}

// The comparisons are strict, so rectangles that only share an edge don't overlap: one from 0 to
// 100 and one starting at 100 are clear of each other.
bool overlap(const engine::ui::Rect& a, const engine::ui::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(OnlineTouchControls, NothingOverlapsTheBattleInterfaceAtAnySize) {
  // These are obstacles only: the buttons are tested against them, but they are not themselves
  // tested for being on screen or clear of each other.
  const std::vector<std::string> battleInterface = {"Canvas/Game panel/Selection button",
                                                    "Canvas/Game panel/Bomb button",
                                                    "Canvas/Game panel/Settings button",
                                                    "Canvas/Game panel/Left castle strength text",
                                                    "Canvas/Game panel/Left castle strength bar back",
                                                    "Canvas/Game panel/Right castle strength text",
                                                    "Canvas/Game panel/Right castle strength bar back",
                                                    "Canvas/Game panel/Local name",
                                                    "Canvas/Game panel/Enemy name",
                                                    "Canvas/Game panel/Gold text",
                                                    "Canvas/Game panel/Gold bar back",
                                                    "Canvas/Game panel/Selection mode label",
                                                    "Canvas/Game panel/Kill list"};
  const std::vector<std::string> touchButtons = {"Left arrow",   "Right arrow",         "Up arrow",
                                                 "Down arrow",   "Deploy units button", "Switch selection mode button",
                                                 "Surrender button"};
  OnlineTouchBattle battle(true);
  ASSERT_TRUE(battle.startMatch());
  engine::Object* list = battle.find("Canvas/Game panel/Character list");
  // Too few buttons would make the checks below pass for troops that were never there.
  ASSERT_EQ(list->children().size(), static_cast<size_t>(kTroops));

  // From 4:3 at 800x600 through 16:9 to 20:9 at 2400x1080, so both narrow and wide screens are
  // covered.
  for (const auto& [width, height] :
       {std::pair{800, 600}, std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{2400, 1080}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    battle.flow().session().engine().setScreenSize(width, height);
    // The rectangles are read only after a frame at the new size, and are collected afresh for
    // each size.
    battle.flow().frame();
    std::vector<std::pair<std::string, engine::ui::Rect>> rects;
    for (const std::string& path : battleInterface) {
      engine::Object* o = battle.find(path);
      ASSERT_NE(o, nullptr) << path;
      rects.emplace_back(path, battle.rectOf(*o));
    }
    // Marks where the battle interface ends in the list. With its 13 entries, the troop buttons
    // are 13 to 19 and the touch buttons 20 to 26, and the checks below rely on that order.
    const size_t firstTroop = rects.size();
    for (engine::Object* button : list->children()) rects.emplace_back("troop button " + button->name(), battle.rectOf(*button));
    for (const std::string& name : touchButtons) {
      engine::Object* o = battle.world().findByName(name);
      ASSERT_NE(o, nullptr) << name;
      // A hidden button would still have a rectangle, and its place would say nothing about what
      // the player sees.
      ASSERT_TRUE(o->shown()) << name;
      rects.emplace_back(name, battle.rectOf(*o));
    }
    // Touching the edge of the screen is allowed: at width 800, a button from 700 to 800 passes.
    for (size_t i = firstTroop; i < rects.size(); ++i) {
      const auto& [name, r] = rects[i];
      EXPECT_GE(r.x, 0) << name;
      EXPECT_GE(r.y, 0) << name;
      EXPECT_LE(r.x + r.width, width) << name;
      EXPECT_LE(r.y + r.height, height) << name;
    }
    // Each troop and touch button against everything before it; the rest of the battle
    // interface's spacing is its own.
    for (size_t i = firstTroop; i < rects.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        EXPECT_FALSE(overlap(rects[i].second, rects[j].second)) << rects[i].first << " overlaps " << rects[j].first;
  }
}

}  // namespace
