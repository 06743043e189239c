// The pieces every battle controller builds on: the pointer's frame reading, the selection
// rectangle, the deploy buttons and the bomb's reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_system.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_components.h"
#include "game/core/bomb_blast.h"
#include "game/core/pointer_frame.h"
#include "game/core/screen_box.h"
#include "game/core/troop_buttons.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// The two corners may come in any order, so the box has to sort x and y separately. The last two
// drags run along the other diagonal, where neither end is the lower-left corner.
TEST(ScreenBox, EveryDragDirectionSpansTheSameRectangle) {
  const Vec2 lowLeft{100, 50}, highRight{300, 250};
  const std::vector<std::pair<Vec2, Vec2>> drags{
      {lowLeft, highRight}, {highRight, lowLeft}, {{100, 250}, {300, 50}}, {{300, 50}, {100, 250}}};
  for (const auto& [from, to] : drags) {
    const game::ScreenBox box = game::ScreenBox::spanning(from, to);
    EXPECT_EQ(box.min, lowLeft);
    EXPECT_EQ(box.max, highRight);
    EXPECT_TRUE(box.contains({100, 250})) << "the edges belong to the box";
    // Half a pixel left of the smallest x is already outside.
    EXPECT_FALSE(box.contains({99.5f, 100}));
    EXPECT_EQ(box.center(), Vec2(200, 150));
    // Drawn from the top left of a 720 pixel high screen.
    EXPECT_EQ(box.fromTopLeft(720), (engine::ui::Rect{100, 470, 200, 200}));
  }
}

TEST(TroopButtons, TextListsThePriceAndEachStatisticOnItsOwnLine) {
  // The damage and the last value arrive as text and are copied as they stand, and the name of the
  // last statistic is chosen by the caller. Every line after the first begins with a space.
  EXPECT_EQ(game::troopButtonText(150, "12.5", "Lives", "100"), "Price: 150\n Damage: 12.5\n Lives: 100");
  EXPECT_EQ(game::troopButtonText(0, "0", "Health", "2"), "Price: 0\n Damage: 0\n Health: 2");
}

// Adds physics to a small engine so that the pointer ray and the blast have something to meet. The
// engine has to be declared before the physics system, whose constructor takes it.
class ControlsWorld : public ::testing::Test {
 protected:
  ControlsWorld() : physics_(engine_) {
    engine::registerCameraComponents();
    engine::registerPhysicsComponents();
    engine::registerUiComponents();
    engine_.addSystem(&input_);
  }
  // The scene is cleared in the destructor's body, while the physics and input systems still
  // exist.
  ~ControlsWorld() override { world().clearScene(); }
  engine::World& world() { return engine_.world(); }
  void step() { engine_.step(1.0 / 60); }

  engine::Engine engine_;
  engine::PhysicsSystem physics_;
  engine::InputSystem input_;
};

TEST_F(ControlsWorld, ButtonsAreNamedByTypeOutlinedWhenChosenAndGreyWhileTooDear) {
  engine::Object* templ = world().makeTemplateRoot("Deploy button");
  templ->add<engine::ui::Image>();
  templ->add<engine::ui::Outline>();
  world().create("Label", templ)->add<engine::ui::Text>();
  // The inner call makes the Stats object and the outer one puts a text under it, giving the path
  // Stats/Text that is looked up later.
  world().create("Text", world().create("Stats", templ))->add<engine::ui::Text>();
  engine::Object* list = world().create("List");
  // Three types are listed but only 0 and 2 get buttons, so the functions below also have to cope
  // with an entry that has none.
  std::vector<game::Troop> troops(3);
  troops[0].troopCosts = 100;
  troops[2].troopCosts = 150;
  troops[2].buttonImage = "archer";
  const engine::Color highlight{1, 0.5f, 0, 1};
  for (int i : {0, 2})
    game::createTroopButton(world(), *templ, list, false, i, troops[static_cast<size_t>(i)],
                            {.outline = highlight, .outlined = i == 0, .text = "stats " + std::to_string(i)});
  // Both buttons are dereferenced from here on, so a missing one ends the test.
  ASSERT_TRUE(troops[0].button && troops[2].button);
  EXPECT_FALSE(troops[1].button) << "a type that got no button keeps none";
  engine::Object* archer = troops[2].button.get();
  // The name is the index of the type in the list, and not its position among the buttons made.
  EXPECT_EQ(archer->name(), "2");
  EXPECT_EQ(archer->parent(), list);
  EXPECT_EQ(archer->get<engine::ui::Image>()->sprite, "archer");
  EXPECT_EQ(archer->get<engine::ui::Outline>()->color, highlight);
  EXPECT_EQ(archer->findChild("Label")->get<engine::ui::Text>()->text, "stats 2");
  EXPECT_EQ(archer->findChild("Stats/Text")->get<engine::ui::Text>()->text, "stats 2") << "the hover pop-up";
  EXPECT_TRUE(troops[0].button->get<engine::ui::Outline>()->enabled());
  // The outline component exists and carries its colour on every button, and being chosen only
  // enables it.
  EXPECT_FALSE(archer->get<engine::ui::Outline>()->enabled());

  // Choosing one type also removes the outline from the previous one, so at most one button is
  // marked.
  game::outlineChosenTroop(troops, 2);
  EXPECT_FALSE(troops[0].button->get<engine::ui::Outline>()->enabled());
  EXPECT_TRUE(archer->get<engine::ui::Outline>()->enabled());
  game::outlineChosenTroop(troops, 7);  // no such type: nothing stays outlined
  EXPECT_FALSE(archer->get<engine::ui::Outline>()->enabled());

  const engine::Color grey{0.7f, 0.7f, 0.7f, 1}, white{1, 1, 1, 1};
  // The archer costs 150, so 149 turns it grey and 150 turns it white again. The first type costs
  // 100 and is affordable at 149.
  game::tintTroopButtonsByPrice(troops, 149);
  EXPECT_EQ(troops[0].button->get<engine::ui::Image>()->color, white);
  EXPECT_EQ(archer->get<engine::ui::Image>()->color, grey);
  game::tintTroopButtonsByPrice(troops, 150);
  EXPECT_EQ(archer->get<engine::ui::Image>()->color, white) << "exactly the price pays";
}

TEST_F(ControlsWorld, TheBlastReachesItsTagWithinHalfTheDiameterBoundaryIncluded) {
  auto at = [&](const std::string& name, const std::string& tag, Vec3 p) {
    engine::Object* o = world().create(name);
    o->setTag(tag);
    o->setPosition(p);
    return o;
  };
  engine::Object* centre = at("centre", "Enemy", {10, 0, 10});
  // A diameter of 12 reaches 6 from the centre. This unit is exactly 6 away and is hit, while the
  // next, at 6.01, is not.
  engine::Object* edge = at("edge", "Enemy", {16, 0, 10});
  at("beyond", "Enemy", {10, 0, 16.01f});
  at("own", "Knight", {10, 0, 10});
  // The castle is only 1 away, but its tag merely begins with the wanted one, and tags are
  // compared whole.
  at("castle", "Enemy Castle", {11, 0, 10});
  step();
  std::vector<engine::Object*> hit = game::reachedByBlast(world(), "Enemy", {10, 0, 10}, 12);
  // Both lists are sorted by address, so the test does not depend on the order in which units are
  // found.
  std::sort(hit.begin(), hit.end());
  std::vector<engine::Object*> expected{centre, edge};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(hit, expected);
}

TEST_F(ControlsWorld, AimingLightHangsAtOneHeightOverThePoint) {
  engine::Object* light = world().create("Bomb range");
  light->setShown(false);
  game::aimBombLight(*light, {4, 9, -3}, 12);
  // The given height of 9 is replaced by 75, while x and z are kept. The light was hidden before
  // and is shown by the same call.
  EXPECT_EQ(light->position(), Vec3(4, 75, -3));
  EXPECT_TRUE(light->shownSelf());
}

TEST_F(ControlsWorld, OneReadingHoldsTheButtonChangesAndWhatThePointerMeets) {
  engine::Object* cam = world().create("Main Camera");
  cam->setPosition({0, 50, 0});
  // A pitch of 90 degrees makes the camera look straight down from 50 above the ground.
  cam->setRotation(engine::fromEuler({90, 0, 0}));
  cam->add<engine::Camera>()->isMain = true;
  engine::Object* ground = world().create("Ground");
  ground->setTag("Battle ground");
  // The box is 1 thick and centred at -0.5, so its upper face lies at height 0, where the pointed
  // field position is.
  ground->setPosition({0, -0.5f, 0});
  ground->add<engine::BoxCollider>()->size = {200, 1, 200};
  engine::Object* rock = world().create("Rock");
  rock->setPosition({20, 1, 0});
  rock->add<engine::BoxCollider>()->size = {4, 2, 4};
  step();

  // Projecting a world point gives the pixel to point at, so the test needs no screen coordinates
  // of its own.
  const Vec3 field = engine::Camera::main()->worldToScreenPoint({-10, 0, 5});
  input_.state().queuePointer({field.x, field.y});
  input_.state().queueMouseButton(0, true);
  step();
  game::PointerFrame p = game::PointerFrame::read();
  EXPECT_TRUE(p.pressed);
  // In the frame of the press both pressed and held are true.
  EXPECT_TRUE(p.held);
  EXPECT_FALSE(p.released);
  // The hit is only meaningful when there is one, so this must hold before its point is read.
  ASSERT_TRUE(p.hasHit);
  EXPECT_TRUE(p.hitTagged("Battle ground"));
  EXPECT_NEAR(p.hit.point.x, -10, 1e-3);
  EXPECT_NEAR(p.hit.point.z, 5, 1e-3);
  EXPECT_FALSE(p.overInterface);
  EXPECT_FALSE(p.overAnyElement());
  ASSERT_TRUE(game::pointedGround());
  EXPECT_NEAR(game::pointedGround()->x, -10, 1e-3);

  // The rock is 2 high and centred at 1, so this is the middle of its upper face.
  const Vec3 onRock = engine::Camera::main()->worldToScreenPoint({20, 2, 0});
  input_.state().queuePointer({onRock.x, onRock.y});
  input_.state().queueMouseButton(0, false);
  step();
  // A reading is a value taken for one frame, so it has to be taken anew after each step.
  p = game::PointerFrame::read();
  EXPECT_FALSE(p.pressed);
  EXPECT_TRUE(p.released);
  EXPECT_TRUE(p.hasHit);
  // The ray still hits something, but the first thing it meets is the untagged rock. The ground
  // position is therefore empty, although ground lies below.
  EXPECT_FALSE(p.hitTagged("Battle ground"));
  EXPECT_FALSE(game::pointedGround()) << "the rock stands in front of the ground";
}

}  // namespace
