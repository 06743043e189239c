/*
 * Connects the on-screen touch buttons of an online battle to the camera, the deploy mode and the
 * selection mode. start collects the objects and components the buttons work with, and update then
 * moves the camera and shows the button group only while the battle itself is in view. The mode
 * switches change values held by the class rather than by one instance, and each switch redraws
 * its button afterwards. surrender ends the match by leaving the room and loading the online menu.
 */
#include "game/online/mobile_multiplayer.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/controls/mobile.h"
#include "game/core/advertising_service.h"
#include "game/core/scene_names.h"
#include "game/core/settings_menu.h"
#include "game/online/castle_multiplayer.h"
#include "game/online/game_ui.h"
#include "game/online/initialize_game.h"
#include "game/online/online_service.h"

namespace game {

namespace {
constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kWhite{1, 1, 1, 1};

// Looks at the object's own flag, and an empty reference counts as not shown.
bool shownSelf(const engine::ObjectRef& ref) { return ref && ref->shownSelf(); }
}  // namespace

void MobileMultiplayer::describe(engine::Fields<MobileMultiplayer>& f) {
  f.field<bool>("moveRight", &MobileMultiplayer::moveRight)
      .field<bool>("moveLeft", &MobileMultiplayer::moveLeft)
      .field<bool>("moveUp", &MobileMultiplayer::moveUp)
      .field<bool>("moveDown", &MobileMultiplayer::moveDown)
      .field("buttons", &MobileMultiplayer::buttons)
      .field("switchSelectionModeButton", &MobileMultiplayer::switchSelectionModeButton)
      .field("deployText", &MobileMultiplayer::deployText)
      .field("moveUnits", &MobileMultiplayer::moveUnits)
      .field("selectUnits", &MobileMultiplayer::selectUnits)
      .field("localCastle", &MobileMultiplayer::localCastle)
      .field("gameInitializer", &MobileMultiplayer::gameInitializer)
      .field("gameUI", &MobileMultiplayer::gameUI);
  // Class values are registered apart from the fields above because they belong to the class and
  // not to one component.
  f.classValue("camEnabled", &MobileMultiplayer::camEnabled)
      .classValue("deployMode", &MobileMultiplayer::deployMode)
      .classValue("selectionModeMove", &MobileMultiplayer::selectionModeMove);
  f.op("MoveCameraButtonDown", &MobileMultiplayer::MoveCameraButtonDown)
      .op("MoveCameraButtonUp", &MobileMultiplayer::MoveCameraButtonUp)
      .op("ToggleDeployMode", &MobileMultiplayer::ToggleDeployMode)
      .op("SwitchSelectionMode", &MobileMultiplayer::SwitchSelectionMode)
      .op("surrender", &MobileMultiplayer::surrender);
}

// The same switch as the campaign's touch layer: hidden before anything looks it up by name, so
// a desktop battle plays by mouse and keys.
void MobileMultiplayer::created() {
  if (!Mobile::enabledOnThisDevice) object().setShown(false);
}

void MobileMultiplayer::start() {
  engine::World& w = object().world();
  // An object found by name replaces the described reference; if none is found, the reference set
  // in the scene stays.
  if (engine::Object* b = w.findByName("Switch selection mode button")) switchSelectionModeButton = b;
  if (engine::Object* b = w.findByName("Buttons")) buttons = b;
  // The local castle may not exist yet at this point. localCastle then keeps its earlier value,
  // and for that reason ToggleDeployMode tests it before use.
  if (engine::Object* own = CastleMultiplayer::LocalCastle.get()) localCastle = own->get<CastleMultiplayer>();
  gameInitializer = w.findComponent<InitializeGame>();
  gameUI = w.findComponent<GameUI>();
  // The modes outlive the battle, so the buttons start out showing the ones left by the last.
  showDeployMode();
  showMoveMode();
}

void MobileMultiplayer::update() {
  // "Up" and "down" go where the camera looks, so the field slides under it.
  moveMainCamera(UpAxis::CameraForward);
  // Worked out anew every frame, so the buttons follow the settings menu, the start banner and the
  // game panel without being told of changes.
  if (buttons) buttons->setShown(battleShown());
}

// Missing parts count differently: without a settings menu or banner nothing covers the battle,
// but without a GameUI or its game panel the answer is false. While InitializeGame shows its
// banner, for instance, the buttons stay hidden even though the panel is up.
bool MobileMultiplayer::battleShown() const {
  const engine::Object* settings = SettingsMenuState::root.get();
  const engine::Object* banner = gameInitializer ? gameInitializer->startUI.get() : nullptr;
  return !(settings && settings->shownSelf()) && !(banner && banner->shownSelf()) && gameUI &&
         shownSelf(gameUI->gamePanel);
}

// Press and release must name the same direction, since the release is what ends the hold begun by
// the press.
void MobileMultiplayer::MoveCameraButtonDown(std::string direction) { hold(direction, true); }

void MobileMultiplayer::MoveCameraButtonUp(std::string direction) { hold(direction, false); }

// The flag changes first, because both the redraw and the test below read the new value. Turning
// deploy mode on ends a running selection mode; turning it off leaves the selection mode alone.
void MobileMultiplayer::ToggleDeployMode() {
  deployMode = !deployMode;
  showDeployMode();
  // Deploying and selecting exclude each other.
  if (deployMode && localCastle && localCastle->selectionMode) localCastle->ChangeSelectionMode();
}

void MobileMultiplayer::SwitchSelectionMode() {
  selectionModeMove = !selectionModeMove;
  showMoveMode();
}

void MobileMultiplayer::showDeployMode() {
  // The button is looked up on each call and may be missing; the text below is updated on its own
  // either way.
  if (engine::Object* button = object().world().findByName("Deploy units button"))
    if (auto* image = button->get<engine::ui::Image>()) image->color = deployMode ? kRed : kWhite;
  if (deployText) deployText->text = deployMode ? "DEPLOY MODE ENABLED" : "DEPLOY MODE DISABLED";
}

// The button carries the sprite of the current mode: moveUnits while selectionModeMove is true,
// selectUnits otherwise.
void MobileMultiplayer::showMoveMode() {
  if (!switchSelectionModeButton) return;
  if (auto* image = switchSelectionModeButton->get<engine::ui::Image>())
    image->sprite = selectionModeMove ? moveUnits : selectUnits;
}

void MobileMultiplayer::surrender() {
  AdvertisingService::current().showFullScreenAdvert();
  // Leave first: the opponent learns of it at once, and this castle does not live on in the menu.
  if (engine::net::NetClient* client = online::clientOf(object()); client && client->inRoom()) client->leaveRoom();
  engine::Scenes::load(scenes::onlineMenu);
}

}  // namespace game
