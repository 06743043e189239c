/*
 * Checks how a camera maps between world and screen points, and which camera Camera::main() picks.
 * The mapping tests send points to the screen and back, in perspective and orthographic views. The
 * others change marks, visibility, parents and components, then ask for the main camera again: the
 * first in the creation order of objects that is marked, enabled and shown. The last test compares
 * that answer with a plain scan while a random world keeps changing.
 */
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"

using namespace engine;

namespace {

struct CameraTest : ::testing::Test {
  // The 1280 by 720 screen is what puts its centre at (640, 360) in the tests below.
  Engine engine{EngineConfig{1, 1280, 720}};
  // Each call makes another object in the same pose, already marked main, so a test that calls it
  // twice has two candidates. The tilted, off-origin pose keeps an axis mix-up from cancelling
  // out.
  Camera* camera(bool orthographic) {
    Object* o = engine.world().create("Main Camera");
    o->setPosition({3, 20, -15});
    o->setRotation(fromEuler({50, 10, 0}));
    auto* c = o->add<Camera>();
    c->isMain = true;
    c->orthographic = orthographic;
    c->orthographicSize = 12;
    return c;
  }
};

TEST_F(CameraTest, WorldToScreenAndScreenToRayInvertEachOther) {
  for (bool ortho : {false, true}) {
    Camera* c = camera(ortho);
    for (const Vec3 world : {Vec3(0, 0, 0), Vec3(5, 0, 10), Vec3(-8, 2, 4)}) {
      // The z of the result is the depth. The ray below needs just x and y, but screenToWorldPoint
      // needs all three to find the same point again.
      const Vec3 screen = c->worldToScreenPoint(world);
      const Ray ray = c->screenPointToRay({screen.x, screen.y});
      // The point lies on the ray through its own screen point.
      const Vec3 toPoint = world - ray.origin;
      // Projecting onto the ray's direction gives the distance to the nearest point on it,
      // provided the direction has unit length. Positive means the point is ahead of the origin.
      const float along = glm::dot(toPoint, ray.direction);
      EXPECT_GT(along, 0) << ortho;
      EXPECT_LT(glm::length(ray.at(along) - world), 1e-3f) << ortho;
      const Vec3 back = c->screenToWorldPoint(screen);
      EXPECT_LT(glm::length(back - world), 1e-3f) << ortho;
    }
    engine.world().destroy(&c->object());
  }
}

TEST_F(CameraTest, ScreenPointsCountFromTheBottomLeftAndTheCentreLooksForward) {
  Camera* c = camera(false);
  const Ray centre = c->screenPointToRay({640, 360});
  EXPECT_LT(glm::length(centre.direction - c->object().forward()), 1e-5f);
  // Up is at right angles to forward, so the 2 units up leave the depth at 10 and only raise y
  // above the middle row, 360.
  const Vec3 above = c->object().position() + c->object().forward() * 10.0f + c->object().up() * 2.0f;
  EXPECT_GT(c->worldToScreenPoint(above).y, 360) << "up on the screen is a larger y";
  EXPECT_NEAR(c->worldToScreenPoint(above).z, 10, 1e-3f) << "z is the distance in front";
}

TEST_F(CameraTest, TheMainCameraIsTheFirstShownEnabledOneMarkedMain) {
  Camera* hidden = camera(false);
  hidden->object().setShown(false);
  // Its camera is left unmarked, and with the first one hidden there is no candidate.
  Object* other = engine.world().create("Minimap camera");
  other->add<Camera>();
  EXPECT_EQ(Camera::main(), nullptr) << "only cameras marked main count";
  Camera* second = camera(true);
  EXPECT_EQ(Camera::main(), second);
  hidden->object().setShown(true);
  EXPECT_EQ(Camera::main(), hidden) << "the first in creation order wins once shown";
  hidden->setEnabled(false);
  EXPECT_EQ(Camera::main(), second);
}

TEST_F(CameraTest, TheMainCameraFollowsParentsRemovalsAndCamerasAddedToOlderObjects) {
  Object* rig = engine.world().create("Rig");
  Camera* onRig = camera(false);
  onRig->object().setParent(rig);
  Camera* later = camera(false);
  EXPECT_EQ(Camera::main(), onRig);
  rig->setShown(false);
  EXPECT_EQ(Camera::main(), later) << "hidden through its parent";
  rig->setShown(true);
  EXPECT_EQ(Camera::main(), onRig);
  onRig->object().setParent(nullptr);
  EXPECT_EQ(Camera::main(), onRig) << "creation order, not the place in the tree";
  onRig->object().removeComponent(onRig);
  EXPECT_EQ(Camera::main(), later);
  // The component is the newest, but its object was created before the one holding `later`, and
  // the object's age decides.
  Camera* added = rig->add<Camera>();  // an older object than `later`'s
  added->isMain = true;
  EXPECT_EQ(Camera::main(), added);
  added->isMain = false;
  EXPECT_EQ(Camera::main(), later) << "the mark is read at the time of asking";
  engine.world().destroy(rig);
  engine.world().destroy(&later->object());
  EXPECT_EQ(Camera::main(), nullptr);
}

// The rule as a scan of every component would apply it.
Camera* scannedMain(const World& world) {
  // Visibility is not tested here: the scan matches the rule only as long as findAllComponents
  // passes over hidden objects and returns the rest in creation order.
  for (Camera* c : world.findAllComponents<Camera>())
    if (c->isMain && c->enabled()) return c;
  return nullptr;
}

TEST_F(CameraTest, TheMainCameraIsWhatAScanOfEveryComponentFindsOnRandomWorlds) {
  // The fixed seed makes a failing step number repeatable.
  RandomGenerator random(7);
  World& world = engine.world();
  std::vector<ObjectRef> objects;
  for (int step = 0; step < 3000; ++step) {
    // Destroying an object takes its children along, so several references can go empty in one
    // step. They are dropped before one is picked.
    std::erase_if(objects, [](const ObjectRef& r) { return !r; });
    // The index relies on range() leaving out its upper bound, as do the cases 0 to 8 drawn from
    // range(0, 9).
    Object* some = objects.empty() ? nullptr : objects[static_cast<size_t>(random.range(0, static_cast<int>(objects.size())))].get();
    switch (random.range(0, 9)) {
      case 0:
      case 1: {
        Object* o = world.create("o", random.range(0, 2) == 0 ? some : nullptr);
        if (random.range(0, 2) == 0) o->add<Camera>()->isMain = random.range(0, 3) > 0;
        objects.emplace_back(o);
        break;
      }
      case 2:
        // The object may already have a camera, so one object can carry several with different
        // marks. The cases below act on the one get() returns.
        if (some) some->add<Camera>()->isMain = random.range(0, 2) == 0;
        break;
      case 3:
        if (some) some->setShown(!some->shownSelf());
        break;
      case 4:
        if (some && some->get<Camera>()) some->get<Camera>()->setEnabled(!some->get<Camera>()->enabled());
        break;
      case 5:
        if (some && some->get<Camera>()) some->get<Camera>()->isMain = !some->get<Camera>()->isMain;
        break;
      case 6:
        if (some && random.range(0, 3) == 0) world.destroy(some);
        break;
      case 7:
        if (some && some->get<Camera>()) some->removeComponent(some->get<Camera>());
        break;
      case 8:
        // The first object may be the chosen one or lie below it, so setParent also meets requests
        // that would close a loop.
        if (some && !objects.empty()) some->setParent(objects.front().get());
        break;
    }
    // Done only now and then, so that in most steps Camera::main() is asked while removed cameras
    // are still waiting to be freed.
    if (step % 50 == 0) world.finishFrame();  // frees removed objects and components
    ASSERT_EQ(Camera::main(), scannedMain(world)) << "step " << step;
  }
}

}  // namespace
