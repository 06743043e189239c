/*
 * Checks when a trigger's contact is reported, to whom, and how often. The tests hang ContactLog
 * components on objects and then run frames; each log gathers in entered the names of the objects
 * met, and may call a react handler during the report. The arrows are triggers with a body and no
 * gravity unless asked for. Logs are added before the frames that should produce a contact, as a
 * contact is told only when it begins.
 */
#include "physics_test_support.h"

namespace physics_test {
namespace {

class PhysicsTriggers : public PhysicsTest {
 protected:
  // The object keeps the log, so the returned pointer is good only while the object lives. An
  // object may carry several logs.
  static ContactLog* logOn(Object* o) { return o->add<ContactLog>(); }
};

TEST_F(PhysicsTriggers, AContactBeginsOncePerEntryOnBothSides) {
  Object* wall = box("wall", {0, 0, 0}, {1, 4, 4});
  Object* flying = arrow("arrow", {-2, 0, 0}, {6, 0, 0});  // 0.1 m a step, inside for many steps
  ContactLog* wallLog = logOn(wall);
  ContactLog* arrowLog = logOn(flying);

  // Forty steps of 0.1 m lead from x -2 to 2, well past the far face at 0.5.
  frames(40);  // through the wall and out
  EXPECT_EQ(arrowLog->entered, std::vector<std::string>{"wall"});
  EXPECT_EQ(wallLog->entered, std::vector<std::string>{"arrow"});
  ASSERT_GT(flying->position().x, 1.0f);

  flying->setPosition({-2, 0, 0});  // back again: a second entry
  frames(40);
  EXPECT_EQ(arrowLog->entered.size(), 2u);
  EXPECT_EQ(wallLog->entered.size(), 2u);
}

TEST_F(PhysicsTriggers, ReportCollidersMovedByGameCode) {
  Object* hovering = arrow("arrow", {0, 0, 0}, {0, 0, 0});
  Object* unit = place("unit", {-3, 0, 0});
  unit->add<CapsuleCollider>();
  ContactLog* arrowLog = logOn(hovering);
  ContactLog* unitLog = logOn(unit);
  // The arrow stands still and the unit has no body, so setPosition alone must bring about the
  // contact. The walk covers 6 m, from x -3 to 3.
  for (int i = 0; i < 40; ++i) {  // walks through the arrow at 0.15 m a frame
    unit->setPosition(unit->position() + Vec3(0.15f, 0, 0));
    frames(1);
  }
  EXPECT_EQ(arrowLog->entered, std::vector<std::string>{"unit"});
  EXPECT_EQ(unitLog->entered, std::vector<std::string>{"arrow"});
}

TEST_F(PhysicsTriggers, OverlappingBoundsAreNotAContact) {
  box("crate", {0, 0, 0}, {2, 2, 2});
  // 0.13 m beyond the crate's edge, though the bounding boxes overlap by 0.2 m.
  Object* near = sphere("near", {1.8f, 1.8f, 0}, 1, /*trigger=*/true);
  near->add<Rigidbody>()->useGravity = false;
  ContactLog* log = logOn(near);
  frames(3);
  EXPECT_TRUE(log->entered.empty());
  // The centre is now 0.6 from the edge on both axes, a distance of 0.85 and so less than the
  // radius of 1.
  near->setPosition({1.6f, 1.6f, 0});
  frames(1);
  EXPECT_EQ(log->entered, std::vector<std::string>{"crate"});
}

TEST_F(PhysicsTriggers, HiddenObjectsDoNotTouchUntilShown) {
  Object* wall = box("wall", {0, 0, 0});
  Object* resting = arrow("arrow", {0, 0, 0}, {0, 0, 0});
  // Hidden before the first frame, so no contact can have begun earlier.
  wall->setShown(false);
  ContactLog* log = logOn(resting);
  frames(3);
  EXPECT_TRUE(log->entered.empty()) << "the wall is hidden";
  wall->setShown(true);
  frames(3);
  EXPECT_EQ(log->entered.size(), 1u) << "shown while overlapping: a new contact";

  resting->setShown(false);
  frames(3);
  resting->setShown(true);
  frames(3);
  EXPECT_EQ(log->entered.size(), 2u) << "the trigger itself was hidden and came back";
}

TEST_F(PhysicsTriggers, TwoTriggersMeetOnce) {
  Object* a = arrow("a", {-1, 0, 0}, {3, 0, 0});
  Object* b = arrow("b", {1, 0, 0}, {-3, 0, 0});
  ContactLog* aLog = logOn(a);
  ContactLog* bLog = logOn(b);
  // Each covers 1.5 m in thirty steps. They start 2 m apart, so they meet around x 0 and pass
  // through each other, and each side must hear of the other once.
  frames(30);
  EXPECT_EQ(aLog->entered, std::vector<std::string>{"b"});
  EXPECT_EQ(bLog->entered, std::vector<std::string>{"a"});
}

TEST_F(PhysicsTriggers, EveryComponentOnBothObjectsHears) {
  Object* wall = box("wall", {0, 0, 0});
  arrow("arrow", {0, 0, 0}, {0, 0, 0});
  ContactLog* first = logOn(wall);
  ContactLog* second = logOn(wall);
  second->setEnabled(false);  // switched off, still told: it may switch itself on
  // The arrow lies inside the wall from the start, so one frame is enough.
  frames(1);
  EXPECT_EQ(first->entered.size(), 1u);
  EXPECT_EQ(second->entered.size(), 1u);
}

TEST_F(PhysicsTriggers, NothingFromColliderBodiesOfTheSameObject) {
  Object* o = arrow("arrow", {0, 0, 0}, {0, 0, 0});
  o->add<BoxCollider>();  // a solid part of the same object, overlapping the trigger
  ContactLog* log = logOn(o);
  frames(3);
  EXPECT_TRUE(log->entered.empty());
}

// The arrow's own reactions: removal on the ground, sticking in a unit that walks on.
TEST_F(PhysicsTriggers, AHandlerMayRemoveTheTrigger) {
  box("ground", {0, -0.5f, 0}, {20, 1, 20});
  Object* falling = arrow("arrow", {0, 1, 0}, {0, -3, 0});
  ContactLog* log = logOn(falling);
  // The handler destroys the object that is being reported on, and the log with it. Neither
  // pointer may be used after the frames below, so the arrow is looked up by name.
  log->react = [&](Object&) { world().destroy(falling); };
  Object* ground = world().findByName("ground");
  ContactLog* groundLog = logOn(ground);
  frames(30);
  EXPECT_EQ(world().findByName("arrow"), nullptr);
  EXPECT_TRUE(groundLog->entered.empty()) << "the arrow was gone before the ground's turn";
}

TEST_F(PhysicsTriggers, AnArrowSticksInAWalkingUnit) {
  // The arrow needs up to 30 steps for the 3 m. In 25 steps the unit walks 0.5 m and so crosses
  // the arrow's line at z 0 about when it arrives.
  Object* unit = place("unit", {3, 0, -0.5f});
  unit->add<CapsuleCollider>();
  Object* flying = arrow("arrow", {0, 0, 0}, {6, 0, 0});
  ContactLog* log = logOn(flying);
  Vec3 stuckAt{0, 0, 0};
  log->react = [&](Object& other) {
    auto* body = flying->get<Rigidbody>();
    body->setVelocity({0, 0, 0});
    body->isKinematic = true;
    flying->setParent(&other);
    // Taken at the moment of contact, relative to the unit. The same offset at the end, after the
    // unit has walked on, proves that the arrow follows it.
    stuckAt = flying->position() - other.position();
  };
  for (int i = 0; i < 60; ++i) {
    unit->setPosition(unit->position() + Vec3(0, 0, 0.02f));
    frames(1);
  }
  ASSERT_EQ(log->entered, std::vector<std::string>{"unit"});
  EXPECT_EQ(flying->parent(), unit);
  EXPECT_LT(stuckAt.x, -0.3f) << "it stopped at the unit's surface";
  const Vec3 offset = flying->position() - unit->position();
  EXPECT_NEAR(offset.x, stuckAt.x, 1e-4f) << "and walks along with the unit";
  EXPECT_NEAR(offset.z, stuckAt.z, 1e-4f);
}

}  // namespace
}  // namespace physics_test
