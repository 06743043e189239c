// The castle's bomb, selection mode and move orders over the network, two devices in one process:
// the charge, the aiming light, blasts that kill only the opponent's units and count as kills,
// the two keys, the quick-click label, orders by network id, and calls from the wrong sender.
#include <gtest/gtest.h>

#include <limits>

#include "engine/camera/camera.h"
#include "engine/net/world/net_math.h"
#include "engine/physics/box_collider.h"
#include "engine/render/light.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_layout.h"
#include "game/controls/mobile.h"
#include "game/online/box_select_units.h"
#include "game/online/mobile_multiplayer.h"
#include "online_ui_fixture.h"
#include "unit_world.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using game::CastleMultiplayer;
using units_test::Device;
namespace net = engine::net;

const engine::Color kRed{1, 0, 0, 1};
const engine::Color kCyan{0, 1, 1, 1};
const engine::Color kWhite{1, 1, 1, 1};

// Each device's world holds both castles, so every networked thing exists twice: once on the
// master client and once as the client's copy. on(device) selects the device that the following
// code acts as. Some helpers below select one themselves and leave it selected, so a test calls
// on() again before it goes on with a particular device.
class CastleBombAndOrders : public units_test::TwoDevices {
 protected:
  void SetUp() override {
    // The templates are changed before the base SetUp because the castles already exist when it
    // returns: a box selection added to the template later would not be on them.
    for (Device* d : {&master_, &client_}) {
      engine::World& w = d->world();
      w.findTemplate("Castle")->add<game::BoxSelectUnits>();
      // Half a second is 30 frames, so an explosion is still there to be counted in the few frames
      // that the tests wait after a drop.
      w.makeTemplateRoot("Blast")->add<game::MultiplayerDelete>()->lifetime = 0.5f;
    }
    TwoDevices::SetUp();
    for (Device* d : {&master_, &client_}) {
      on(*d);
      engine::World& w = d->world();
      // The field from straight above; it ends at |x|, |z| = 30, the view reaches further.
      engine::Object* eye = w.create("Camera");
      eye->add<engine::Camera>()->isMain = true;
      eye->setPosition({0, 60, 0});
      // The target is a hair off the vertical: looking exactly along the world's up axis would
      // leave the camera without a defined roll.
      eye->lookAt({0, 0, 0.001f});
      engine::Object* ground = w.create("Ground");
      ground->setTag("Battle ground");
      // The box is 1 high, so with its centre at -0.5 the top face lies at y = 0. The tests aim at
      // points with y = 0, and a ray through such a point's screen position therefore meets the
      // ground at that very point.
      ground->setPosition({0, -0.5f, 0});
      ground->add<engine::BoxCollider>()->size = {60, 1, 60};

      game::GameUI* ui = online_test::makeGameUI(w);
      engine::Object* root = &ui->object();
      ui->selectionModeLabel = online_test::textObject(w, "Selection label", root);
      ui->selectionButton = online_test::imageObject(w, "Selection button", root);
      ui->selectionButton->add<engine::ui::Button>();
      ui->boxSelectTarget = w.create("Target");
      ui->bombLoadingBar = online_test::imageObject(w, "Bomb bar", root);
      ui->bombButton = w.create("Bomb button", root);
      ui->bombButton->add<engine::ui::Button>();
      ui->bombRange = w.create("Bomb range");
      ui->bombRange->add<engine::Light>();
      ui->selectionCanvas = w.create("Selection canvas");
      ui->selectionCanvas->add<engine::ui::Canvas>();
      ui->selectionBox = online_test::imageObject(w, "Selection box", ui->selectionCanvas.get());
      ui->selectionBox->add<engine::ui::RectLayout>();
      // Comes after the fields above are filled, so that whatever it sets up finds them in place.
      ui->created();
      uis_.push_back(ui);

      for (CastleMultiplayer* c : w.findAllComponents<CastleMultiplayer>()) {
        c->bombLoadingSpeed = 0.7f;  // full after a little under 1.5 s: the last step overshoots
        // This is a diameter: a blast reaches 6 from its centre.
        c->bombRange = 12;
        c->bombExplosion = w.findTemplate("Blast");
        c->toggleSelectionMode = "s";
        c->clearSelection = "x";
      }
      // The local castle is set before any castle is initialised, so both the device's own castle
      // and its copy of the opponent's start with the right owner known.
      CastleMultiplayer::LocalCastle = d->ownCastle;
      for (CastleMultiplayer* c : w.findAllComponents<CastleMultiplayer>()) c->Initialize();
    }
    on(master_);
  }

  game::GameUI& ui(Device& d) { return *uis_[&d == &master_ ? 0 : 1]; }
  // castle(true) is the master's castle on either device and castle(false) the client's, so a
  // device's own castle is the one whose flag matches its role.
  CastleMultiplayer* own(Device& d) { return d.castle(&d == &master_); }
  // Uses the device's own main camera, hence the on(d) first. The device stays selected
  // afterwards.
  Vec2 screen(Device& d, Vec3 world) {
    on(d);
    const Vec3 s = engine::Camera::main()->worldToScreenPoint(world);
    return {s.x, s.y};
  }
  // Points the device's pointer at a world point and runs a frame on both devices.
  void pointAt(Device& d, Vec3 world) {
    d.input.state().queuePointer(screen(d, world));
    frames(1);
  }
  // Holds the button down for one frame and lets it go in the next, so the castle sees both the
  // press and the release. The pointer is queued first, so the press already happens at the new
  // place. Takes two frames on both devices.
  void press(Device& d, int button, Vec3 world) {
    engine::InputState& in = d.input.state();
    in.queuePointer(screen(d, world));
    in.queueMouseButton(button, true);
    frames(1);
    in.queueMouseButton(button, false);
    frames(1);
  }
  // All the keys go down before the frame runs, so several names arrive as presses of one and the
  // same frame.
  void keys(Device& d, std::initializer_list<const char*> names) {
    engine::InputState& in = d.input.state();
    for (const char* k : names) in.queueKey(k, true);
    frames(1);
    for (const char* k : names) in.queueKey(k, false);
    frames(1);
  }
  // Skips the charging time by writing the full value, then runs a frame so that the castle has
  // updated with it before a test aims the bomb.
  void chargeBomb(Device& d) {
    on(d);
    own(d)->bombProgress = 1;
    frames(1);
  }
  // The flag names the side that lost the units, not the side that killed them: kills(true) counts
  // the master's dead units, which are the client's kills. Both counters are read from the master
  // castle on the master client.
  int kills(bool ofTheMaster) {
    on(master_);
    CastleMultiplayer* score = master_.castle(true);
    return ofTheMaster ? score->clientKills : score->masterKills;
  }
  std::vector<std::string> labels(Device& d) {
    on(d);
    std::vector<std::string> out;
    for (engine::Object* label : ui(d).killList->children()) out.push_back(online_test::textOf(label));
    return out;
  }
  // A unit of the master client's, looked up there.
  bool gone(const engine::ObjectRef& unit) {
    // The reference turns empty once the object is destroyed, and isRemoved() covers one that is
    // already removed but can still be reached. The master stays selected after this call, even in
    // the middle of a client's checks.
    on(master_);
    return !unit || unit->isRemoved();
  }

  // The master's UI is at 0 and the client's at 1, in the order of the loop in SetUp; ui() depends
  // on it.
  std::vector<game::GameUI*> uis_;
};

TEST_F(CastleBombAndOrders, TheBombChargesRedToExactlyOneThenTurnsCyanAndOnlyAFullOneCanBeAimed) {
  CastleMultiplayer* castle = own(master_);
  engine::ui::Image* bar = ui(master_).bombLoadingBar->get<engine::ui::Image>();
  game::GameUI& shown = ui(master_);
  frames(30);
  on(master_);
  // Thirty frames are half a second, which at a speed of 0.7 gives about 0.35.
  EXPECT_GT(castle->bombProgress, 0.3f);
  EXPECT_LT(castle->bombProgress, 1);
  EXPECT_EQ(bar->color, kRed);
  EXPECT_FLOAT_EQ(bar->fillAmount(), castle->bombProgress);
  castle->PlaceBomb();
  EXPECT_FALSE(shown.bombRange->shownSelf()) << "a bomb that is still charging cannot be aimed";

  frames(90);
  on(master_);
  // Each frame adds 0.7 / 60, about 0.0117: 85 frames give 0.992 and the 86th would give 1.003.
  // After the 120 frames run so far, an exact 1 shows that the value was cut off at full.
  EXPECT_EQ(castle->bombProgress, 1.0f) << "exactly full, not the last frame's overshoot";
  EXPECT_EQ(bar->color, kCyan);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 1);
  castle->PlaceBomb();
  EXPECT_TRUE(shown.bombRange->shownSelf());
  EXPECT_FLOAT_EQ(shown.bombRange->get<engine::Light>()->spotAngle, 12) << "the blast's diameter";

  // While it is aimed the charge stays full and cyan.
  frames(10);
  on(master_);
  EXPECT_EQ(castle->bombProgress, 1.0f);
  EXPECT_EQ(bar->color, kCyan);
}

TEST_F(CastleBombAndOrders, TheAimingLightHangsAt75OverThePointedPointAndStaysWhenThePointerMeetsNothing) {
  chargeBomb(master_);
  on(master_);
  own(master_)->PlaceBomb();
  engine::Object* light = ui(master_).bombRange.get();
  pointAt(master_, {8, 0, -5});
  // The tolerance is there because the point goes to screen coordinates and back through a ray.
  // The height is compared without one, since it does not come from the pointer.
  EXPECT_NEAR(light->position().x, 8, 0.05);
  EXPECT_FLOAT_EQ(light->position().y, 75);
  EXPECT_NEAR(light->position().z, -5, 0.05);
  pointAt(master_, {45, 0, 0});  // beyond the field's edge: nothing under the pointer
  EXPECT_NEAR(light->position().x, 8, 0.05) << "the light stays where it was";
  EXPECT_NEAR(light->position().z, -5, 0.05);
  EXPECT_TRUE(light->shownSelf());
  EXPECT_EQ(own(master_)->bombProgress, 1.0f);
}

TEST_F(CastleBombAndOrders, TheMastersBombKillsTheClientsUnitsInReachAsKillsAndSparesItsOwnAndTheCastles) {
  game::Unit* near = deploy(false, {3, 0, 0});
  game::Unit* edge = deploy(false, {6, 0, 0});       // exactly half the diameter away
  game::Unit* beyond = deploy(false, {6.1f, 0, 0});
  game::Unit* mine = deploy(true, {0, 0, 1});
  frames(3);
  // References are taken while the units live. The plain pointers to the dead ones must not be
  // used after the blast.
  const engine::ObjectRef nearRef(&near->object()), edgeRef(&edge->object()), beyondRef(&beyond->object()),
      mineRef(&mine->object());
  const float strength = master_.castle(false)->TotalStrength();
  chargeBomb(master_);
  on(master_);
  own(master_)->PlaceBomb();
  EXPECT_EQ(master_.count("Blast"), 0u);
  // Dropped at the exact point, so that the boundary is exact.
  on(master_);
  own(master_)->SpawnBombMaster({0, 0, 0});
  frames(3);

  EXPECT_TRUE(gone(nearRef));
  EXPECT_TRUE(gone(edgeRef)) << "the boundary is inside";
  EXPECT_FALSE(gone(beyondRef));
  EXPECT_FALSE(gone(mineRef)) << "the bomber's own units are spared";
  EXPECT_FLOAT_EQ(master_.castle(false)->TotalStrength(), strength) << "castles are spared";
  EXPECT_EQ(kills(false), 2);
  EXPECT_EQ(labels(master_), (std::vector<std::string>{"ENEMY SOLDIER KILLED", "ENEMY SOLDIER KILLED"}));
  EXPECT_EQ(master_.count("Blast"), 1u);
  EXPECT_EQ(client_.count("Blast"), 1u) << "the explosion is networked";
  on(client_);
  // Four units were deployed and two died, which leaves the one just out of reach and the bomber's
  // own.
  EXPECT_EQ(client_.world().findAllComponents<game::Unit>().size(), 2u) << "the dead are gone on the client too";
  on(master_);
  // The charge starts again at once, so it is not exactly 0 here: three frames add about 0.035.
  // The limit leaves room for that but not for a bomb that kept its charge.
  EXPECT_LT(own(master_)->bombProgress, 0.1f) << "charging again from nothing";
  EXPECT_FALSE(ui(master_).bombRange->shownSelf());
}

// The client's own unit stands 1 away from the target, well within the reach of 6, so only its
// owner can be what saves it. The deaths are looked up on the master client, the kill label on the
// client.
TEST_F(CastleBombAndOrders, AClientsPressOnTheFieldDropsItsBombOnTheMastersUnitsThroughTheMasterClient) {
  game::Unit* target = deploy(true, {-4, 0, 4});
  game::Unit* ownUnit = deploy(false, {-5, 0, 4});
  frames(3);
  const engine::ObjectRef targetRef(&target->object()), ownRef(&ownUnit->object());
  on(client_);
  own(client_)->troops[0].troopCosts = 1000000;  // no press deploys here
  // A press before the bomb is charged does nothing to anyone.
  press(client_, 0, {-4, 0, 4});
  EXPECT_FALSE(gone(targetRef));

  chargeBomb(client_);
  on(client_);
  own(client_)->PlaceBomb();
  press(client_, 0, {-4, 0, 4});
  frames(3);
  EXPECT_TRUE(gone(targetRef));
  EXPECT_FALSE(gone(ownRef));
  EXPECT_EQ(kills(true), 1) << "the client's kill, kept by the master castle";
  EXPECT_EQ(labels(client_), std::vector<std::string>{"ENEMY SOLDIER KILLED"});
  EXPECT_EQ(client_.count("Blast"), 1u);
  on(client_);
  EXPECT_LT(own(client_)->bombProgress, 0.1f);
  EXPECT_FALSE(ui(client_).bombRange->shownSelf());
}

TEST_F(CastleBombAndOrders, BombsAndOrdersFromTheWrongSenderOrThroughTheWrongCastleAreRefusedAndCounted) {
  game::Unit* mastersUnit = deploy(true, {2, 0, 2});
  game::Unit* clientsUnit = deploy(false, {3, 0, 3});
  frames(3);
  const engine::ObjectRef victim(&mastersUnit->object());
  // The id belongs to a real, living unit of the client's, so a refused order below cannot be put
  // down to a bad id.
  const int32_t id = clientsUnit->object().get<net::NetworkIdentity>()->networkId();
  const Vec3 away{-10, 0, 10};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Device* sender;
    bool throughMasterCastle;
    std::string method;
    std::vector<net::NetValue> args;
  };
  // The bombs are aimed exactly at the master's unit and the orders name a valid unit. Each call
  // would have a visible effect if it were accepted, and what is wrong is only who sends it
  // through which castle.
  const std::vector<Case> cases = {
      {"the client through the master castle", &client_, true, "BombRPC", {net::toNet(Vec3(2, 0, 2))}},
      {"the master client through the client castle", &master_, false, "BombRPC", {net::toNet(Vec3(2, 0, 2))}},
      {"an order through the master castle", &client_, true, "MoveSelectedRPC", {net::toNet(away), net::IntArray{id}}},
      {"an order by the master client", &master_, false, "MoveSelectedRPC", {net::toNet(away), net::IntArray{id}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int refused = refusedCalls();
    on(*c.sender);
    c.sender->castle(c.throughMasterCastle)
        ->object()
        .get<net::NetworkIdentity>()
        ->rpc(c.method, net::RpcTarget::MasterClient, c.args);
    frames(3);
    EXPECT_EQ(refusedCalls(), refused + 1);
    EXPECT_FALSE(gone(victim));
    // A unit that has had no order still has (0, 0, 0) here, which is why the orders in these
    // tests aim elsewhere.
    EXPECT_EQ(clientsUnit->clickedPosition, Vec3(0, 0, 0));
  }
  // The wire carries no vector that is not finite; the castle refuses one all the same.
  const int refused = refusedCalls();
  on(master_);
  master_.castle(false)->BombRPC(Vec3(2, nan, 2));
  master_.castle(false)->MoveSelectedRPC(Vec3(nan, 0, 0), {id});
  frames(3);
  EXPECT_EQ(refusedCalls(), refused + 2);
  EXPECT_FALSE(gone(victim));
  EXPECT_EQ(clientsUnit->clickedPosition, Vec3(0, 0, 0));
  EXPECT_EQ(kills(true), 0);
}

TEST_F(CastleBombAndOrders, TheClientsOrderNamesItsUnitsByNetworkIdAndTheMasterMovesOnlyTheLiveOwnOnes) {
  game::Unit* a = deploy(false, {10, 0, 0});
  game::Unit* b = deploy(false, {12, 0, 0});
  game::Unit* opponents = deploy(true, {-10, 0, 0});
  frames(3);
  on(client_);
  own(client_)->ChangeSelectionMode();
  // Selection is set on the client's copies, since the client's castle gathers the units for its
  // order from its own world.
  for (game::Unit* u : {a, b}) client_.copyOf(&u->object())->selected = true;
  const Vec3 target{5, 0, -8};
  press(client_, 1, target);  // the secondary button orders in selection mode
  frames(2);
  on(master_);
  for (game::Unit* u : {a, b}) {
    EXPECT_NEAR(u->clickedPosition.x, target.x, 0.05);
    EXPECT_NEAR(u->clickedPosition.z, target.z, 0.05);
  }
  EXPECT_EQ(opponents->clickedPosition, Vec3(0, 0, 0));
  on(client_);
  EXPECT_TRUE(ui(client_).boxSelectTarget->shownSelf());
  EXPECT_NEAR(ui(client_).boxSelectTarget->position().x, target.x, 0.05);
  EXPECT_TRUE(client_.copyOf(&a->object())->selected) << "the units stay selected";

  // A dead unit, an opponent's unit and a live own unit: only the last moves, the call is counted.
  const int32_t deadId = b->object().get<net::NetworkIdentity>()->networkId();
  on(master_);
  b->Die();
  frames(3);
  const Vec3 next{-3, 0, 7};
  const int refused = refusedCalls();
  on(client_);
  // Sent directly, since a press would not put foreign ids into the list. The live unit stands
  // after two ids that are refused, so one bad id must not end the loop over the rest.
  own(client_)->object().get<net::NetworkIdentity>()->rpc(
      "MoveSelectedRPC", net::RpcTarget::MasterClient,
      {net::toNet(next), net::IntArray{deadId, opponents->object().get<net::NetworkIdentity>()->networkId(),
                                       a->object().get<net::NetworkIdentity>()->networkId(), 77}});
  frames(3);
  // Compared exactly, unlike the order above, because this point did not pass through the screen.
  EXPECT_EQ(a->clickedPosition, next);
  EXPECT_EQ(opponents->clickedPosition, Vec3(0, 0, 0));
  // One more in the count although several ids were bad: it goes up per call, not per id.
  EXPECT_EQ(refusedCalls(), refused + 1);
}

TEST_F(CastleBombAndOrders, AMoveOrderNeedsSelectionModeAndTheGroundAndThePrimaryButtonOrdersOnlyInTouchMoveMode) {
  game::Unit* unit = deploy(true, {0, 0, 5});
  frames(3);
  on(master_);
  CastleMultiplayer* castle = own(master_);
  unit->selected = true;
  press(master_, 1, {4, 0, 4});
  EXPECT_EQ(unit->clickedPosition, Vec3(0, 0, 0)) << "no order outside selection mode";

  on(master_);
  castle->ChangeSelectionMode();
  // Set again so that a missing order cannot be explained by the mode change having cleared the
  // selection.
  unit->selected = true;
  press(master_, 0, {4, 0, 4});
  EXPECT_EQ(unit->clickedPosition, Vec3(0, 0, 0)) << "the primary button selects with the mouse";
  press(master_, 1, {45, 0, 0});
  EXPECT_EQ(unit->clickedPosition, Vec3(0, 0, 0)) << "off the ground: no order";
  EXPECT_TRUE(ui(master_).boxSelectTarget->shownSelf()) << "the marker shows all the same";

  on(master_);
  game::Mobile::enabledOnThisDevice = true;
  master_.world().create("Mobile multiplayer")->add<game::MobileMultiplayer>();
  // The same button at the same point gave no order above; the touch controls in move mode are
  // what makes the difference.
  game::MobileMultiplayer::selectionModeMove = true;
  unit->selected = true;
  press(master_, 0, {4, 0, 4});
  EXPECT_NEAR(unit->clickedPosition.x, 4, 0.05) << "a tap in move mode orders";
  EXPECT_TRUE(unit->selected);
}

TEST_F(CastleBombAndOrders, SelectionModeTogglesByButtonAndKeyAndTheToggleKeyWinsOverTheClearKey) {
  game::Unit* mine = deploy(true, {0, 0, 5});
  game::Unit* theirs = deploy(false, {0, 0, -5});
  frames(3);
  on(master_);
  CastleMultiplayer* castle = own(master_);
  engine::ui::Image* button = ui(master_).selectionButton->get<engine::ui::Image>();
  EXPECT_FALSE(castle->boxSelection->enabled());

  ui(master_).selectionButton->get<engine::ui::Button>()->click();
  EXPECT_TRUE(castle->selectionMode);
  EXPECT_TRUE(castle->boxSelection->enabled());
  EXPECT_EQ(button->color, kRed);
  // The opponent's unit is marked as well, to show that clearing is not limited to the player's
  // own units.
  mine->selected = theirs->selected = true;
  ui(master_).boxSelectTarget->setShown(true);
  keys(master_, {"s", "x"});  // both in one frame: only the toggle runs, and it turns the mode off
  on(master_);
  EXPECT_FALSE(castle->selectionMode);
  EXPECT_FALSE(castle->boxSelection->enabled());
  EXPECT_EQ(button->color, kWhite);
  EXPECT_FALSE(mine->selected || theirs->selected) << "turning it off clears every selection";
  EXPECT_FALSE(ui(master_).boxSelectTarget->shownSelf());

  mine->selected = true;
  // This is the half that tells the keys apart. Turning the mode on leaves a selection alone, so
  // the unit would lose its mark only if the clear key had run too. In the first half the
  // selection goes either way.
  keys(master_, {"s", "x"});
  on(master_);
  EXPECT_TRUE(castle->selectionMode);
  EXPECT_TRUE(mine->selected) << "the clear key lost to the toggle key";
  keys(master_, {"x"});
  on(master_);
  EXPECT_FALSE(mine->selected);
  EXPECT_TRUE(castle->selectionMode) << "clearing keeps the mode";

  // Turned off in the middle of a drag: the rectangle goes with it.
  engine::InputState& in = master_.input.state();
  // The point lies beyond the field's edge at 30, so the drag touches neither ground nor units.
  // The button stays down while the mode is switched off.
  in.queuePointer(screen(master_, {40, 0, 40}));
  in.queueMouseButton(0, true);
  frames(1);
  engine::Object* rectangle = ui(master_).selectionBox.get();
  EXPECT_TRUE(rectangle->shownSelf());
  keys(master_, {"s"});
  EXPECT_FALSE(rectangle->shownSelf());
  EXPECT_FALSE(castle->boxSelection->isSelecting);
}

TEST_F(CastleBombAndOrders, InTheTouchControlsSelectionModeAndDeployModeExcludeEachOther) {
  on(master_);
  game::Mobile::enabledOnThisDevice = true;
  auto* mobile = master_.world().create("Mobile multiplayer")->add<game::MobileMultiplayer>();
  // The touch controls need a frame to start before their modes are read.
  frames(1);
  on(master_);
  CastleMultiplayer* castle = own(master_);
  ASSERT_TRUE(game::MobileMultiplayer::deployMode);
  castle->ChangeSelectionMode();
  EXPECT_TRUE(castle->selectionMode);
  EXPECT_FALSE(game::MobileMultiplayer::deployMode);
  EXPECT_FALSE(game::MobileMultiplayer::camEnabled);
  mobile->ToggleDeployMode();
  EXPECT_TRUE(game::MobileMultiplayer::deployMode);
  EXPECT_FALSE(castle->selectionMode);
  EXPECT_TRUE(game::MobileMultiplayer::camEnabled);
}

TEST_F(CastleBombAndOrders, AQuickClickInSelectionModeShowsTheLabelForASecond) {
  on(master_);
  own(master_)->ChangeSelectionMode();
  engine::Object* label = ui(master_).selectionModeLabel.get();
  engine::InputState& in = master_.input.state();
  // The release is seen in one extra frame, after the button has been down for the given number of
  // frames.
  auto click = [&](int heldFrames) {
    in.queuePointer(screen(master_, {40, 0, 40}));
    in.queueMouseButton(0, true);
    frames(heldFrames);
    in.queueMouseButton(0, false);
    frames(1);
  };
  struct Case {
    const char* what;
    int heldFrames;
    bool shows;
  };
  // The long press comes first: after the short one the label would still be showing and hide the
  // difference. At 60 frames a second, 24 frames are 0.4 s and 15 are 0.25 s, so the limit for a
  // quick click lies between them.
  for (const Case& c : {Case{"held 0.4 s", 24, false}, Case{"held 0.25 s", 15, true}}) {
    SCOPED_TRACE(c.what);
    click(c.heldFrames);
    EXPECT_EQ(label->shownSelf(), c.shows);
  }
  frames(50);
  // The second click ends 53 frames after the label appeared, about 0.88 s. Twelve more make 65
  // frames, or 1.08 s: past the first click's second, but only 0.2 s after the second click, which
  // would still show the label if it had started the time anew.
  click(2);  // while it shows: the second does not make it last longer
  frames(12);
  EXPECT_FALSE(label->shownSelf()) << "hidden a second after the first click";
  on(master_);
  own(master_)->ChangeSelectionMode();
  click(2);
  EXPECT_FALSE(label->shownSelf()) << "not outside selection mode";
}

}  // namespace
