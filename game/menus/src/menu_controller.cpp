/*
 * The common base of the menu scenes: it resets global state, then turns taps and the back key
 * into calls of onTap() and onBackHeld().
 */
#include "game/menus/menu_controller.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/prefs/preference_store.h"
#include "game/core/preference_keys.h"
#include "game/menus/device.h"
#include "game/menus/menu_tap.h"

namespace game {

void MenuController::created() {
  // Time scale and volume outlive a scene, so a pause left by a level is undone here.
  engine::Time::setTimeScale(1);
  engine::AudioListener::setVolume(1);
  objectTapped = nullptr;
  engine::PreferenceStore::current().setInt(keys::soundEnabled, 1);
}

void MenuController::start() { Device::current().keepScreenAwake(); }

void MenuController::update() {
  inputManager();
  if (engine::Input::getKey("escape")) onBackHeld();
}

void MenuController::inputManager() {
  const auto point = tapPoint();
  if (!point) return;
  engine::RaycastHit hit;
  if (!castTapRay(*point, ray, hit)) return;
  hitInfo = hit;
  // Set before onTap(), whose scene changes pass this object on. A tap that hits nothing returns
  // earlier and leaves the last object in place.
  objectTapped = hit.object;
  onTap(hit.object->name());
}

// The game:: prefix is needed: unqualified, the name would find this member and not the free
// function.
void MenuController::playSfx(const std::string& clip) { game::playSfx(object(), clip); }

}  // namespace game
