/*
 * Plays pointer movement, presses and drags against deploy buttons and drag handles. The fixture
 * supplies a manager and a canvas, and a button's object name decides which troop a press selects.
 * Tests read the outcome from the manager's selected unit, the pop-up's shown flag or the panel's
 * position.
 */
#include "controls_world.h"
#include "game/controls/button_stats.h"
#include "game/controls/drag_ui.h"

namespace {

class DeployButtonTest : public controls_test::ControlsWorld {
 protected:
  DeployButtonTest() {
    manager_ = world().create("Manager")->add<game::CharacterManager>();
    // Four troops make 0 to 3 the valid indices.
    manager_->troops.resize(4);
    ui_ = canvas();
  }

  // A deploy button at (100, 100)-(200, 200) with its statistics pop-up shown as placed.
  engine::Object* deployButton(const std::string& name, bool selectUnitOnClick = true) {
    engine::Object* button = box(ui_, name, {100, 100}, {100, 100});
    // The pop-up takes no pointer hits, so only the button itself decides whether the pointer is
    // over it.
    box(button, "Stats", {0, 120}, {100, 60})->get<engine::ui::Image>()->raycastTarget = false;
    button->add<game::buttonStats>()->selectUnitOnClick = selectUnitOnClick;
    steps();
    return button;
  }
  static bool statsShown(engine::Object* button) { return button->findChild("Stats")->shownSelf(); }

  game::CharacterManager* manager_ = nullptr;
  engine::Object* ui_ = nullptr;
};

TEST_F(DeployButtonTest, StatisticsShowWhileThePointerIsOverTheButton) {
  engine::Object* button = deployButton("1");
  EXPECT_FALSE(statsShown(button));
  pointTo({150, 150});
  EXPECT_TRUE(statsShown(button));
  pointTo({400, 400});
  EXPECT_FALSE(statsShown(button));
  pointTo({150, 150});
  press({150, 150});
  // The press hides the pop-up although the pointer has not left, and the release does not bring
  // it back.
  EXPECT_FALSE(statsShown(button));
  release();
  EXPECT_FALSE(statsShown(button));
}

TEST_F(DeployButtonTest, APressChoosesTheTroopTheButtonIsNamedAfter) {
  deployButton("2");
  press({150, 150});
  EXPECT_EQ(manager_->selectedUnit, 2);
}

TEST_F(DeployButtonTest, ANameThatIsNotATroopIndexChoosesNothing) {
  // The names cover trailing text, a leading space, an empty name, a negative number and a number
  // too large for an int. None may be read in part, so "2x" must not choose troop 2.
  for (const char* name : {"Stats button", "2x", " 1", "", "-1", "99999999999"}) {
    engine::Object* button = deployButton(name);
    manager_->selectedUnit = 0;
    press({150, 150});
    release();
    EXPECT_EQ(manager_->selectedUnit, 0) << '"' << name << '"';
    // Every button takes the same place, so the old one has to go before the next is pressed.
    world().destroy(button);
  }
}

TEST_F(DeployButtonTest, WithoutSelectUnitOnClickAPressOnlyHidesTheStatistics) {
  // The name is a valid index, so only the flag keeps the troop from being chosen.
  deployButton("3", false);
  press({150, 150});
  EXPECT_EQ(manager_->selectedUnit, 0);
}

TEST_F(DeployButtonTest, DraggingAHandleMovesThePanelItNames) {
  engine::Object* panel = box(ui_, "Panel", {300, 300}, {200, 200});
  engine::Object* handle = box(panel, "Title bar", {0, 160}, {200, 40});
  handle->add<game::dragUI>()->dragObject = game::DragObject::parentObject;
  steps();
  const engine::Vec3 before = panel->position();
  // The handle covers (300, 460) to (500, 500) on screen, so this press lands in its middle.
  press({400, 480});
  pointTo({430, 470});
  pointTo({450, 450});
  // The panel follows the total pointer travel over both moves: 450 - 400 = 50 and 450 - 480 =
  // -30.
  EXPECT_EQ(panel->position(), before + engine::Vec3(50, -30, 0));
  release();
  steps();
  EXPECT_EQ(panel->position(), before + engine::Vec3(50, -30, 0));
}

TEST_F(DeployButtonTest, AHandleWithoutTheChosenRelativeDragsNothing) {
  engine::Object* lone = box(ui_, "Lone", {300, 300}, {100, 100});
  // The element has no child, so there is nothing for the handle to move.
  lone->add<game::dragUI>()->dragObject = game::DragObject::childObject;
  steps();
  const engine::Vec3 before = lone->position();
  press({350, 350});
  pointTo({380, 380});
  EXPECT_EQ(lone->position(), before);
}

}  // namespace
