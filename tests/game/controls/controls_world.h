/*
 * Drives a whole engine frame by frame without a window, so that tests can act as the player does.
 * Construction registers the component types before a test creates objects, attaches the systems
 * and puts static game state at known values. The helpers build a camera, a canvas or an image
 * element, and the pointer helpers queue input and then run a frame, so the effects can be read as
 * soon as they return. Derived fixtures can pass another screen size through the configuration.
 */
#pragma once
// A headless engine with input, pointer events and the interface, the campaign's and the controls'
// components, a preference store in memory and the class-wide battle state reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/touch/touch_components.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "game/campaign/character_manager.h"
#include "game/campaign/manager.h"
#include "game/campaign/mobile_modes.h"
#include "game/campaign/register.h"
#include "game/controls/register_control_components.h"

namespace controls_test {

// With a fixed frame length, movement per frame can be worked out by hand: a speed of 6 gives 0.1.
inline constexpr double kFrame = 1.0 / 60;

class ControlsWorld : public ::testing::Test {
 protected:
  explicit ControlsWorld(engine::EngineConfig config = {1, 800, 600})
      : engine_(config), prefs_(engine::PreferenceStore::inMemory()) {
    engine::registerCameraComponents();
    engine::registerUiComponents();
    engine::registerTouchComponents();
    game::registerCampaignComponents();
    game::registerControlComponents();
    engine_.addSystem(&input_);
    engine_.addSystem(&events_);
    engine_.addSystem(&ui_);
    // The current store is a plain pointer to the one prefs_ owns, so the destructor has to
    // withdraw it.
    engine::PreferenceStore::setCurrent(prefs_.get());
    // These flags are static and outlive a test, so each test starts by setting them again.
    game::MobileModes::camEnabled = true;
    game::MobileModes::deployMode = true;
    game::MobileModes::selectionModeMove = false;
    game::CharacterManager::selectionMode = false;
    game::Manager::victory = game::Manager::gameOver = false;
    game::Manager::StartMenu = nullptr;
  }
  ~ControlsWorld() override {
    // The scene goes while the store is still current, in case a component uses it on the way out.
    // The pointer is withdrawn before prefs_ frees the store.
    engine_.world().clearScene();
    engine::PreferenceStore::setCurrent(nullptr);
  }

  engine::World& world() { return engine_.world(); }
  engine::PreferenceStore& prefs() { return *prefs_; }
  void steps(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_.step(kFrame);
  }

  engine::Object* mainCamera(engine::Vec3 position = {0, 10, 0}) {
    engine::Object* o = world().create("Main Camera");
    o->setPosition(position);
    o->add<engine::Camera>()->isMain = true;
    return o;
  }

  // A screen canvas at one unit per pixel.
  engine::Object* canvas(const std::string& name = "Canvas") {
    engine::Object* o = world().create(name);
    o->add<engine::ui::Canvas>()->scaleWithScreen = false;
    o->add<engine::ui::RectLayout>();
    return o;
  }
  // An image element placed by its lower-left corner.
  engine::Object* box(engine::Object* parent, const std::string& name, engine::Vec2 corner, engine::Vec2 size) {
    engine::Object* o = world().create(name, parent);
    auto* r = o->add<engine::ui::RectLayout>();
    // With anchors and pivot all at the lower-left corner, the anchored position is the offset
    // from the parent's corner and sizeDelta is the full size.
    r->anchorMin = r->anchorMax = r->pivot = {0, 0};
    r->anchoredPosition = corner;
    r->sizeDelta = size;
    o->add<engine::ui::Image>();
    return o;
  }

  void pointTo(engine::Vec2 p) {
    input_.state().queuePointer(p);
    steps();
  }
  void press(engine::Vec2 p) {
    input_.state().queuePointer(p);
    // Position and button are queued together, so a single frame sees the press at the new place.
    input_.state().queueMouseButton(0, true);
    steps();
  }
  void release() {
    // No position is queued, so the button comes up wherever the pointer was last.
    input_.state().queueMouseButton(0, false);
    steps();
  }

  engine::Engine engine_;
  engine::InputSystem input_;
  engine::ui::EventSystem events_;
  engine::ui::UiSystem ui_;
  std::unique_ptr<engine::PreferenceStore> prefs_;
};

}  // namespace controls_test
