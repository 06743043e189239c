// What goes with the networked unit: who may send its remote calls, wizards' skeletons, archers'
// arrows on both devices, effects that remove themselves over the network, and the spin.
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/core/time.h"
#include "game/online/simple_rotation.h"
#include "unit_world.h"

namespace {

using engine::Vec3;
using units_test::Device;

class UnitPartsTest : public units_test::TwoDevices {
 protected:
  // Makes d the current device and leaves it so; a test that goes on to work on the other device
  // has to switch back itself. The answer comes from the unit's first animator.
  bool spawning(Device& d, game::Unit* unit) {
    on(d);
    return unit->anims.front()->getBool("Spawning");
  }
  // Goes by object name alone. Skeletons are called "Soldier", and so is a unit deployed without a
  // type, so such units are counted too.
  std::vector<game::Unit*> unitsNamed(Device& d, const std::string& name) {
    std::vector<game::Unit*> out;
    for (game::Unit* u : d.world().findAllComponents<game::Unit>())
      if (u->object().name() == name) out.push_back(u);
    return out;
  }
};

TEST_F(UnitPartsTest, OnlyTheMasterClientMayTellAUnitWhoseItIsOrMakeItSummon) {
  game::Unit* wizard = deploy(true, {-10, 0, 0}, "Wizard");
  // The long delay keeps a second summoning out of the test, so any later one could come only from
  // the client's call.
  wizard->skeletonDelay = 1000;  // one summoning, at its start
  frames(3);
  game::Unit* copy = client_.copyOf(&wizard->object());
  ASSERT_TRUE(copy);
  ASSERT_FALSE(copy->local);
  frames(200);  // the summoning is over
  ASSERT_FALSE(spawning(master_, wizard));
  // Refusals are compared with this starting count, so any that came before do not matter.
  const int refused = refusedCalls();

  // The client claims the master's wizard and starts a summoning on both devices.
  auto* identity = copy->object().get<engine::net::NetworkIdentity>();
  // Sent from the client's copy to all devices. If it were obeyed, the copy would become local and
  // both devices would tag the unit as the wrong side's.
  identity->rpc("SetLocalState", engine::net::RpcTarget::All, {true});
  identity->rpc("StartSkeletonSpawner", engine::net::RpcTarget::All);
  frames(3);
  EXPECT_TRUE(wizard->local);
  EXPECT_EQ(wizard->object().tag(), "Master unit");
  EXPECT_FALSE(copy->local);
  EXPECT_EQ(copy->object().tag(), "Master unit");
  EXPECT_FALSE(spawning(master_, wizard));
  EXPECT_FALSE(spawning(client_, copy));
  // Two calls, each arriving at two devices, make 4 refusals.
  EXPECT_EQ(refusedCalls(), refused + 4) << "each call refused on each device";
  // A second summoning would have brought the number to 4.
  EXPECT_EQ(unitsNamed(master_, "Soldier").size(), 2u) << "only the first summoning's skeletons";
}

TEST_F(UnitPartsTest, AClientsWizardSummonsClientsSkeletonsOnBothDevicesAndBothPlayTheSummoning) {
  game::Unit* wizard = deploy(false, {10, 0, 0}, "Wizard");
  frames(2);
  game::Unit* copy = client_.copyOf(&wizard->object());
  ASSERT_TRUE(copy);
  frames(5);
  // Asked while the summoning is still under way; it is over by the check after three more
  // seconds.
  EXPECT_TRUE(spawning(master_, wizard));
  EXPECT_TRUE(spawning(client_, copy)) << "the summoning plays on the client too";
  EXPECT_TRUE(wizard->wizardSpawns);

  frames(60 * 3);
  EXPECT_FALSE(spawning(master_, wizard));
  EXPECT_FALSE(spawning(client_, copy));
  for (Device* d : {&master_, &client_}) {
    const std::vector<game::Unit*> skeletons = unitsNamed(*d, "Soldier");
    ASSERT_EQ(skeletons.size(), 2u);
    for (game::Unit* s : skeletons) {
      EXPECT_EQ(s->object().tag(), "Client unit");
      // The skeletons belong to the wizard's owner, so they are local on the client and not on the
      // master, while the tag is the same on both.
      EXPECT_EQ(s->local, d == &client_);
      const Vec3 offset = s->object().position() - Vec3(10, 0, 0);
      EXPECT_LE(glm::length(offset), 2.3f) << "beside the wizard";
    }
  }
}

TEST_F(UnitPartsTest, AWizardThatIsAttackingDoesNotSummonAndZeroSkeletonsStillPlaysTheSummoning) {
  game::Unit* fighter = deploy(true, {0, 0, 0}, "Wizard");
  game::Unit* enemy = deploy(false, {0, 0, 1});
  game::Unit* empty = deploy(true, {-10, 0, 10}, "Wizard");
  // Without damage neither unit can kill the other, so the wizard keeps its enemy for the whole
  // test.
  fighter->damage = 0;
  enemy->damage = 0;
  fighter->SetAnim(true);  // already at it when the first test is made
  empty->skeletonCount = 0;
  bool fighterSummoned = false;
  bool emptySummoned = false;
  // A summoning begins and ends within the six seconds, so looking only at the end would miss it.
  // Each frame is checked and the flags remember a single sighting.
  for (int frame = 0; frame < 60 * 6; ++frame) {
    frames(1);
    fighterSummoned = fighterSummoned || spawning(master_, fighter);
    emptySummoned = emptySummoned || spawning(master_, empty);
  }
  EXPECT_FALSE(fighterSummoned);
  EXPECT_TRUE(emptySummoned);
  // The one "Soldier" is the enemy deployed above, so neither wizard made a skeleton.
  EXPECT_TRUE(unitsNamed(master_, "Soldier").size() == 1u) << "only the enemy: no skeletons";
}

TEST_F(UnitPartsTest, BothDevicesShootArrowsPushedByTheArrowForceTheMasterAims) {
  game::Unit* archer = deploy(true, {0, 0, 0}, "Bowman");
  game::Unit* target = deploy(false, {0, 0, 8});
  // With no damage on either side both units live through the three seconds, so the archer keeps
  // the same target at the same distance.
  archer->damage = 0;
  target->damage = 0;
  frames(2);
  game::Unit* copy = client_.copyOf(&archer->object());
  ASSERT_TRUE(copy);
  for (int frame = 0; frame < 60 * 3; ++frame) frames(1);
  // The force grows with the distance: 12 up and 55 forward for each metre, so 8 m give (0, 96,
  // 440).
  const Vec3 aimed(0, 12 * 8, 55 * 8);  // 8 m away, at the same height
  EXPECT_LT(glm::length(archer->arrowForce - aimed), 0.5f);
  // The copy's force is compared with the archer's own, not with the formula, as it gets the value
  // from the master.
  EXPECT_LT(glm::length(copy->arrowForce - archer->arrowForce), 0.5f) << "streamed";

  for (Device* d : {&master_, &client_}) {
    on(*d);
    const std::vector<game::Arrow*> arrows = d->world().findAllComponents<game::Arrow>();
    EXPECT_GE(arrows.size(), 1u) << "each device makes its own arrows";
    for (game::Arrow* a : arrows) {
      // Having no network identity proves that an arrow was made by the device it is on and did
      // not arrive from the other one.
      EXPECT_EQ(a->object().get<engine::net::NetworkIdentity>(), nullptr) << "never networked";
      // Pushed along the archer's facing (+z here) and upward.
      const Vec3 v = a->object().get<engine::Rigidbody>()->velocity();
      EXPECT_GT(v.z, 0);
      EXPECT_GT(v.y, 0);
    }
  }
}

TEST_F(UnitPartsTest, TheHealthBarShowsHealthItsCanvasFacesTheWayTheCameraLooksAndTheRingShowsSelection) {
  engine::registerCameraComponents();
  on(master_);
  engine::Object* eye = master_.world().create("Camera");
  eye->add<engine::Camera>()->isMain = true;
  eye->setPosition({0, 20, -20});
  game::Unit* unit = deploy(true, {5, 0, 5});
  frames(2);
  // A quarter of full health, so the bar has to be filled to 0.25.
  unit->health = 25;
  unit->selected = true;
  frames(1);
  EXPECT_FLOAT_EQ(unit->healthBar->fillAmount(), 0.25f);
  const engine::Object* canvas = unit->object().findChild("Health");
  // The direction is taken from the camera to the unit, as the test places the camera but never
  // turns it.
  const Vec3 looking = glm::normalize(unit->object().position() - eye->position());
  EXPECT_GT(glm::dot(canvas->forward(), looking), 0.999f);
  // The bar's canvas is a child of the unit, so turning the whole unit toward the camera would
  // also pass the check above; this one rules that out.
  EXPECT_GT(glm::dot(unit->object().forward(), engine::fromEuler({0, -90, 0}) * engine::kWorldForward), 0.999f)
      << "the unit itself keeps the facing it was deployed with";
  EXPECT_TRUE(unit->selectedObject->shownSelf());
  unit->selected = false;
  frames(1);
  EXPECT_FALSE(unit->selectedObject->shownSelf());
}

TEST_F(UnitPartsTest, AnEffectGoesOnBothDevicesWhenTheMasterClientRemovesItAfterItsLifetime) {
  on(master_);
  engine::Object* flash = master_.net.instantiate("Flash", {0, 0, 0}, engine::identityRotation());
  ASSERT_TRUE(flash);
  // The reference turns empty once the object is destroyed, so it can still be asked later, when
  // the plain pointer may not be used.
  const engine::ObjectRef onMaster = flash;
  // The id is read while the flash still exists. It is the only way to find the client's copy,
  // which is a different object.
  const engine::net::NetworkId id = flash->get<engine::net::NetworkIdentity>()->networkId();
  frames(3);
  ASSERT_TRUE(client_.net.find(id));
  frames(20);  // 0.38 s
  EXPECT_TRUE(onMaster);
  EXPECT_TRUE(client_.net.find(id));
  // 38 frames in all, about 0.63 s. The effect was still there at 23 frames, so its lifetime ends
  // between the two.
  frames(15);
  EXPECT_FALSE(onMaster);
  EXPECT_FALSE(client_.net.find(id));

  // An effect the client made itself, outside the network, is not the client's to remove.
  on(client_);
  // Made through the world and not the network, so no other device knows of it.
  engine::Object* local = client_.world().instantiate("Flash", Vec3{}, engine::identityRotation());
  const engine::ObjectRef onClient = local;
  // A full second is well past the lifetime seen above, so an effect that was going to remove
  // itself would be gone.
  frames(60);
  on(client_);
  EXPECT_TRUE(onClient);
}

TEST(SimpleRotation, TurnsAboutItsOwnUpAxisByMinusSpeedTimesFrameTime) {
  engine::Engine engine;
  game::registerOnlineComponents();
  engine::Object* tilted = engine.world().create("Tilted");
  tilted->setRotation(engine::angleAxis(90, engine::kWorldRight));  // its up now lies along -z or +z
  struct Case {
    float speed;
    float seconds;
    float degrees;
  };
  for (const Case& c : {Case{90, 1, -90}, Case{-45, 2, 90}, Case{0, 1, 0}}) {
    SCOPED_TRACE(c.speed);
    // As a child of the tilted object its own up axis differs from the world's, so turning about
    // the wrong one gives another rotation.
    engine::Object* o = engine.world().create("Spinner", tilted);
    o->setLocalRotation(engine::identityRotation());
    o->add<game::SimpleRotation>()->speed = c.speed;
    // This frame lets the component start; the starting rotation is read after it, so only the
    // counted frames are measured.
    engine.step(1.0 / 60);  // starts
    const engine::Quat before = o->localRotation();
    for (int i = 0; i < static_cast<int>(c.seconds * 60); ++i) engine.step(1.0 / 60);
    // The turn is minus speed times time: 90 for 1 second gives -90 degrees, -45 for 2 seconds
    // gives +90. Multiplying on the right applies it about the object's own axis.
    const engine::Quat expected = before * engine::angleAxis(c.degrees, engine::kWorldUp);
    // A quaternion and its negative stand for the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_GT(std::abs(glm::dot(o->localRotation(), expected)), 0.9999f);
    engine.world().destroy(o);
  }
}

}  // namespace
