/*
 * Gives render tests a 160 by 120 picture whose pixels they can probe. A test fills the world
 * through the add helpers, calls frame() to step the engine and read the screen back, then looks
 * up colours with at() or atWorld(). The quality settings are reached through static calls and do
 * not belong to the engine, so SetUp selects the default level again before a test draws.
 */
#pragma once
// A small engine drawing off-screen: one GL context for the whole test program, a fresh engine,
// world and render system for each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/render/offscreen_context.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_components.h"
#include "engine/render/render_system.h"

namespace engine::testing {

struct Rgba {
  int r, g, b, a;
};

class RenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  void SetUp() override {
    static std::unique_ptr<OffscreenContext> context;
    static std::string contextError;
    // Once an attempt has failed with a message, later tests do not try again: they stop at the
    // assertion below with the same message.
    if (!context && contextError.empty()) context = OffscreenContext::create(buildGlFlavor(), contextError);
    ASSERT_TRUE(context) << contextError;
    registerCameraComponents();
    registerRenderComponents();
    QualitySettings::setLevel(QualitySettings::defaultLevel());
    EngineConfig config;
    config.screenWidth = kWidth;
    config.screenHeight = kHeight;
    engine_ = std::make_unique<Engine>(config);
    std::string error;
    render_ = RenderSystem::create(RenderSystem::Output::Offscreen, error);
    ASSERT_TRUE(render_) << error;
    engine_->addSystem(render_.get());
  }

  void TearDown() override {
    // The scene is emptied while the render system still exists. googletest runs TearDown even
    // after a fatal failure in SetUp, so engine_ may still be null here.
    if (engine_) engine_->world().clearScene();
    render_.reset();
    engine_.reset();
  }

  World& world() { return engine_->world(); }

  Camera* addCamera(const Vec3& position, const Vec3& lookAt, std::string name = "Camera") {
    Object* o = world().create(std::move(name));
    o->setPosition(position);
    o->lookAt(lookAt);
    Camera* c = o->add<Camera>();
    // Cameras made here all start as main, so a test with a second one clears the flag itself if
    // it matters.
    c->isMain = true;
    c->background = {0.1f, 0.2f, 0.9f, 1};
    return c;
  }

  MeshRenderer* addMesh(const std::string& mesh, const Vec3& position, const Color& color,
                        const Vec3& scale = {1, 1, 1}) {
    Object* o = world().create(mesh);
    o->setPosition(position);
    o->setLocalScale(scale);
    MeshRenderer* r = o->add<MeshRenderer>();
    r->mesh = mesh;
    r->setColor(color);
    return r;
  }

  Light* addSun(const Vec3& eulerDegrees, float intensity = 1) {
    Object* o = world().create("Sun");
    o->setRotation(fromEuler(eulerDegrees));
    Light* l = o->add<Light>();
    l->color = {1, 1, 1, 1};
    l->intensity = intensity;
    return l;
  }

  Image frame() {
    engine_->step(1.0 / 60);
    return render_->readScreen();
  }

  // Screen points count from the bottom-left; images from the top.
  static Rgba at(const Image& image, float x, float y) {
    // Points off the picture read the nearest edge pixel.
    const int px = std::clamp(static_cast<int>(x), 0, image.width - 1);
    const int py = std::clamp(image.height - 1 - static_cast<int>(y), 0, image.height - 1);
    const uint8_t* p = image.pixel(px, py);
    return {p[0], p[1], p[2], p[3]};
  }

  // Only the projected x and y are used, so anything nearer the camera on the same line of sight
  // supplies the colour.
  static Rgba atWorld(const Image& image, const Camera& camera, const Vec3& point) {
    const Vec3 s = camera.worldToScreenPoint(point);
    return at(image, s.x, s.y);
  }

  std::unique_ptr<Engine> engine_;
  std::unique_ptr<RenderSystem> render_;
};

}  // namespace engine::testing
