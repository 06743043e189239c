#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"

using namespace engine;

namespace {

struct CameraTest : ::testing::Test {
  Engine engine{EngineConfig{1, 1280, 720}};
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
      const Vec3 screen = c->worldToScreenPoint(world);
      const Ray ray = c->screenPointToRay({screen.x, screen.y});
      // The point lies on the ray through its own screen point.
      const Vec3 toPoint = world - ray.origin;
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
  const Vec3 above = c->object().position() + c->object().forward() * 10.0f + c->object().up() * 2.0f;
  EXPECT_GT(c->worldToScreenPoint(above).y, 360) << "up on the screen is a larger y";
  EXPECT_NEAR(c->worldToScreenPoint(above).z, 10, 1e-3f) << "z is the distance in front";
}

TEST_F(CameraTest, TheMainCameraIsTheFirstShownEnabledOneMarkedMain) {
  Camera* hidden = camera(false);
  hidden->object().setShown(false);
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

}  // namespace
