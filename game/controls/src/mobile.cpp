/*
 * Runs the touch layer of a battle: button presses and releases are passed on as held directions,
 * the update moves the main camera, and the buttons show only while the battle runs. The deploy
 * and selection modes are class-wide in MobileModes, so the toggles flip them there and then bring
 * the button's picture into line.
 */
#include "game/controls/mobile.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "game/campaign/character_manager.h"
#include "game/campaign/manager.h"
#include "game/campaign/mobile_modes.h"
#include "game/core/settings_menu.h"

namespace game {
namespace {

constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kWhite{1, 1, 1, 1};

bool shownSelf(const engine::ObjectRef& ref) { return ref && ref->shownSelf(); }

}  // namespace

void Mobile::describe(engine::Fields<Mobile>& f) {
  f.field<bool>("moveRight", &Mobile::moveRight)
      .field<bool>("moveLeft", &Mobile::moveLeft)
      .field<bool>("moveUp", &Mobile::moveUp)
      .field<bool>("moveDown", &Mobile::moveDown)
      .field("buttons", &Mobile::buttons)
      .field("switchSelectionModeButton", &Mobile::switchSelectionModeButton)
      .field("moveUnits", &Mobile::moveUnits)
      .field("selectUnits", &Mobile::selectUnits);
  // These belong to the class, not to one layer, so every instance shares them.
  f.classValue("camEnabled", &MobileModes::camEnabled)
      .classValue("deployMode", &MobileModes::deployMode)
      .classValue("selectionModeMove", &MobileModes::selectionModeMove)
      .classValue("enabledOnThisDevice", &Mobile::enabledOnThisDevice);
  f.op("moveCameraButtonDown", &Mobile::moveCameraButtonDown)
      .op("moveCameraButtonUp", &Mobile::moveCameraButtonUp)
      .op("toggleDeployMode", &Mobile::toggleDeployMode)
      .op("switchSelectionMode", &Mobile::switchSelectionMode);
}

// Hidden before the army is created, the layer is not found by name, so a desktop battle runs by
// mouse and keys.
void Mobile::created() {
  if (!enabledOnThisDevice) object().setShown(false);
}

// The modes outlive the scene, the button's tint does not: it starts from the kept mode.
void Mobile::start() {
  engine::World& w = object().world();
  // A name that is not found leaves the reference from the scene's fields as it was.
  if (engine::Object* b = w.findByName("Switch selection mode button")) switchSelectionModeButton = b;
  if (engine::Object* b = w.findByName("Buttons")) buttons = b;
  tintDeployButton();
}

// Finds the button afresh on each call and does nothing when it or its image is absent.
void Mobile::tintDeployButton() const {
  engine::Object* button = object().world().findByName("Deploy units button");
  if (auto* image = button ? button->get<engine::ui::Image>() : nullptr) image->color = MobileModes::deployMode ? kRed : kWhite;
}

void Mobile::update() {
  moveMainCamera(UpAxis::CameraUp);
  if (buttons) buttons->setShown(battleRunning());
}

// A settings menu that has not set its root counts as closed, as does a start menu whose reference
// is empty.
bool Mobile::battleRunning() const {
  const engine::Object* settings = SettingsMenuState::root.get();
  return !shownSelf(Manager::StartMenu) && !Manager::victory && !Manager::gameOver && !(settings && settings->shownSelf());
}

void Mobile::moveCameraButtonDown(const std::string& direction) { hold(direction, true); }

void Mobile::moveCameraButtonUp(const std::string& direction) { hold(direction, false); }

void Mobile::toggleDeployMode() {
  MobileModes::deployMode = !MobileModes::deployMode;
  engine::World& w = object().world();
  tintDeployButton();
  if (MobileModes::deployMode) {
    // The army is asked to select only on entering deploy mode with its selection mode on; leaving
    // takes the other branch.
    if (CharacterManager::selectionMode)
      if (engine::Object* manager = w.findByName("Manager"))
        if (auto* army = manager->get<CharacterManager>()) army->selectCharacters();
  } else {
    // Leaving deploy mode switches the camera on whatever its value was before.
    MobileModes::camEnabled = true;
  }
}

void Mobile::switchSelectionMode() {
  // The mode flips even when there is no button to show it; the picture is only a follower.
  MobileModes::selectionModeMove = !MobileModes::selectionModeMove;
  if (!switchSelectionModeButton) return;
  if (auto* image = switchSelectionModeButton->get<engine::ui::Image>())
    image->sprite = MobileModes::selectionModeMove ? moveUnits : selectUnits;
}

}  // namespace game
