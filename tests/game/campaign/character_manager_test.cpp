// The player's army: income, prices, the bomb and the selection rectangle.
#include <gtest/gtest.h>

#include "campaign_test_support.h"
#include "engine/camera/camera.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/platform/platform.h"

namespace {

using campaign_test::CampaignFixture;
using engine::Vec3;

// A battleground seen from straight above by the main camera, and the army on "Manager".
class ArmyTest : public CampaignFixture {
 protected:
  // The camera looks straight down from a height of 50, so a ground point and its pixel can be
  // converted into each other.
  ArmyTest() : physics_(engine_) {
    engine::registerCameraComponents();
    engine_.addSystem(&input_);
    engine::Object* cam = world().create("Main Camera");
    cam->setPosition({0, 50, 0});
    cam->setRotation(engine::fromEuler({90, 0, 0}));
    cam->add<engine::Camera>()->isMain = true;
    engine::Object* ground = world().create("Ground");
    ground->setTag("Battle ground");
    // The box is 1 thick and centred at -0.5, so its top lies at y = 0, the height the tests click
    // at.
    ground->setPosition({0, -0.5f, 0});
    ground->add<engine::BoxCollider>()->size = {200, 1, 200};

    unitTemplate_ = world().makeTemplateRoot("Soldier");
    unitTemplate_->setTag("Knight");
    // The army gets no pointer to this text or the next; their names are the link.
    warning_ = world().create("gold warning");
    added_ = world().create("added gold text");
    engine::Object* manager = world().create("Manager");
    army_ = manager->add<game::CharacterManager>();
    army_->troops = {{.deployableTroops = unitTemplate_, .troopCosts = 100}};
    // The bomb reaches half of this, 5 units.
    army_->BombRange = 10;
  }
  // The members, physics_ among them, are destroyed before the base class destructor runs, so
  // clearing the scene there would be too late for the colliders.
  ~ArmyTest() override { world().clearScene(); }

  // Presses and releases the left button over a world point seen by the camera.
  void clickAt(const Vec3& point) {
    const Vec3 s = engine::Camera::main()->worldToScreenPoint(point);
    input_.state().queuePointer({s.x, s.y});
    // Press and release each get a step of their own, and the button ends up, so the next call is
    // a new press.
    input_.state().queueMouseButton(0, true);
    steps(1);
    input_.state().queueMouseButton(0, false);
    steps(1);
  }
  // Counts every object tagged "Knight", including units a test made itself. The template is not
  // counted.
  size_t soldiers() { return world().findAllWithTag("Knight").size(); }

  engine::PhysicsSystem physics_;
  engine::InputSystem input_;
  engine::Object* unitTemplate_ = nullptr;
  engine::Object* warning_ = nullptr;
  engine::Object* added_ = nullptr;
  game::CharacterManager* army_ = nullptr;
};

TEST_F(ArmyTest, StartsWith500AndEarns100OneSecondAfterTheStartThenEveryFiveSeconds) {
  engine::Time::setTimeScale(0);
  steps(120);
  EXPECT_EQ(game::CharacterManager::gold, 500) << "no income while the time scale is 0";
  EXPECT_FALSE(added_->shownSelf());
  engine::Time::setTimeScale(1);
  // 59 frames are just short of a second and the next two go past it, so the test does not depend
  // on the exact frame.
  steps(59);
  EXPECT_EQ(game::CharacterManager::gold, 500);
  steps(2);
  EXPECT_EQ(game::CharacterManager::gold, 600);
  EXPECT_TRUE(added_->shownSelf());
  // 45 frames are 0.75 s, just over the 0.7 s.
  steps(45);
  EXPECT_FALSE(added_->shownSelf()) << "shown for 0.7 s";
  // Brings the running total to 59 + 2 + 45 + 253 = 359 frames, one short of six seconds. The two
  // after that cross the next payment.
  steps(5 * 60 - 47);
  EXPECT_EQ(game::CharacterManager::gold, 600);
  steps(2);
  EXPECT_EQ(game::CharacterManager::gold, 700);
}

TEST_F(ArmyTest, GoldExactlyEqualToThePricePlacesAUnitAndTheNextPressWarns) {
  // The first step sets the starting gold of 500, so the test's own amount has to come after it.
  steps(1);
  game::CharacterManager::gold = 100;
  clickAt({5, 0, 5});
  ASSERT_EQ(soldiers(), 1u);
  EXPECT_EQ(game::CharacterManager::gold, 0);
  engine::Object* placed = world().findAllWithTag("Knight").front();
  EXPECT_NEAR(placed->position().x, 5, 1e-3);
  EXPECT_EQ(placed->parent(), world().findByName("Characters"));
  EXPECT_FALSE(warning_->shownSelf());
  // The same click with 0 gold left is refused: no second unit, only the warning.
  clickAt({5, 0, 5});
  EXPECT_EQ(soldiers(), 1u);
  EXPECT_TRUE(warning_->shownSelf());
}

TEST_F(ArmyTest, TheBombKillsEnemiesUpToHalfItsRangeAndSparesCastlesAndOwnUnits) {
  steps(1);
  // Half the range of 10 is 5, so this unit stands exactly on the limit and the next one 0.01
  // beyond it.
  game::Character* edge = makeUnit({.tag = "Enemy", .position = {5, 0, 0}});
  game::Character* beyond = makeUnit({.tag = "Enemy", .position = {5.01f, 0, 0}});
  game::Character* own = makeUnit({.tag = "Knight", .position = {1, 0, 0}});
  game::Castle* part = makePart("Enemy Castle", {0, 0, 1}, 100);
  steps(1);
  engine::ObjectRef edgeRef = &edge->object();
  // Turns the next click into the bomb's target instead of a purchase.
  army_->placeBomb();
  clickAt({0, 0, 0});
  steps(1);
  EXPECT_FALSE(army_->isPlacingBomb);
  EXPECT_FALSE(edgeRef) << "at exactly half the range";
  EXPECT_GT(beyond->lives, 1);
  EXPECT_GT(own->lives, 1);
  EXPECT_FLOAT_EQ(part->lives, 100);
  EXPECT_EQ(soldiers(), 1u) << "aiming placed nothing";
}

TEST_F(ArmyTest, TheRectangleSelectsTheSameUnitsWhicheverWayItIsDragged) {
  game::Character* inside = makeUnit({.tag = "Knight", .position = {2, 0, 2}});
  game::Character* outside = makeUnit({.tag = "Knight", .position = {20, 0, 20}});
  steps(1);
  army_->selectCharacters();
  engine::Camera* cam = engine::Camera::main();
  // The corners enclose x and z from -1 to 5, so the unit at (2, 2) is inside and the one at (20,
  // 20) is not.
  const Vec3 a = cam->worldToScreenPoint({-1, 0, -1});
  const Vec3 b = cam->worldToScreenPoint({5, 0, 5});
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    // Clears the first drag's result, so that the second has to select by itself.
    inside->selected = outside->selected = false;
    const Vec3 from = reversed ? b : a;
    const Vec3 to = reversed ? a : b;
    input_.state().queuePointer({from.x, from.y});
    input_.state().queueMouseButton(0, true);
    steps(1);
    input_.state().queuePointer({to.x, to.y});
    steps(1);
    // Checked with the button still down: units are selected during the drag, not on release.
    EXPECT_TRUE(inside->selected);
    EXPECT_FALSE(outside->selected);
    input_.state().queueMouseButton(0, false);
    steps(1);
    EXPECT_FALSE(army_->visible);
  }
  EXPECT_EQ(soldiers(), 2u) << "selection mode places nothing";
}

// The drawing pass may run more than once a frame; the frame's update decides the selection.
TEST_F(ArmyTest, DrawingTheRectangleSelectsNothing) {
  game::Character* inside = makeUnit({.tag = "Knight", .position = {2, 0, 2}});
  steps(1);
  engine::Camera* cam = engine::Camera::main();
  const Vec3 a = cam->worldToScreenPoint({-1, 0, -1});
  const Vec3 b = cam->worldToScreenPoint({5, 0, 5});
  // The rectangle is set by hand and no step follows, so a selection could only come from onGui().
  army_->mouseDownPos = {a.x, a.y};
  army_->mouseLastPos = {b.x, b.y};
  army_->visible = true;
  army_->onGui();
  army_->onGui();
  EXPECT_FALSE(inside->selected);
}

TEST_F(ArmyTest, LeavingSelectionModeDeselectsEveryoneHidesTheMarkerAndRestoresTheCursor) {
  engine::Object* marker = world().create("target");
  game::CharacterManager::target = marker;
  game::Character* unit = makeUnit({.tag = "Knight"});
  army_->cursorTexture = "arrow";
  army_->cursorTexture1 = "crosshair";
  steps(1);
  // The same call enters the mode and, further down, leaves it.
  army_->selectCharacters();
  EXPECT_TRUE(game::CharacterManager::selectionMode);
  EXPECT_EQ(engine::Platform::cursor(), "crosshair");
  // Selected and shown by hand, so that leaving the mode has something to undo.
  unit->selected = true;
  marker->setShown(true);
  army_->selectCharacters();
  EXPECT_FALSE(game::CharacterManager::selectionMode);
  EXPECT_FALSE(unit->selected);
  EXPECT_FALSE(marker->shownSelf());
  EXPECT_EQ(engine::Platform::cursor(), "arrow");
}

}  // namespace
