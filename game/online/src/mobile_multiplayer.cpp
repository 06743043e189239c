#include "game/online/mobile_multiplayer.h"

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/controls/cam_controller.h"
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

bool shownSelf(const engine::ObjectRef& ref) { return ref && ref->shownSelf(); }
}  // namespace

void MobileMultiplayer::describe(engine::Fields<MobileMultiplayer>& f) {
  f.field("moveRight", &MobileMultiplayer::moveRight)
      .field("moveLeft", &MobileMultiplayer::moveLeft)
      .field("moveUp", &MobileMultiplayer::moveUp)
      .field("moveDown", &MobileMultiplayer::moveDown)
      .field("buttons", &MobileMultiplayer::buttons)
      .field("switchSelectionModeButton", &MobileMultiplayer::switchSelectionModeButton)
      .field("deployText", &MobileMultiplayer::deployText)
      .field("moveUnits", &MobileMultiplayer::moveUnits)
      .field("selectUnits", &MobileMultiplayer::selectUnits)
      .field("localCastle", &MobileMultiplayer::localCastle)
      .field("gameInitializer", &MobileMultiplayer::gameInitializer)
      .field("gameUI", &MobileMultiplayer::gameUI);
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
  if (engine::Object* b = w.findByName("Switch selection mode button")) switchSelectionModeButton = b;
  if (engine::Object* b = w.findByName("Buttons")) buttons = b;
  if (engine::Object* own = CastleMultiplayer::LocalCastle.get()) localCastle = own->get<CastleMultiplayer>();
  gameInitializer = w.findComponent<InitializeGame>();
  gameUI = w.findComponent<GameUI>();
}

void MobileMultiplayer::update() {
  moveMainCamera();
  if (buttons) buttons->setShown(battleShown());
}

bool MobileMultiplayer::battleShown() const {
  const engine::Object* settings = SettingsMenuState::root.get();
  const engine::Object* banner = gameInitializer ? gameInitializer->startUI.get() : nullptr;
  return !(settings && settings->shownSelf()) && !(banner && banner->shownSelf()) && gameUI &&
         shownSelf(gameUI->gamePanel);
}

// Along the camera's own axes: "up" and "down" go where it looks, so the field slides under it.
void MobileMultiplayer::moveMainCamera() const {
  const float across = (moveRight ? 1.0f : 0.0f) - (moveLeft ? 1.0f : 0.0f);
  const float ahead = (moveUp ? 1.0f : 0.0f) - (moveDown ? 1.0f : 0.0f);
  if (across == 0 && ahead == 0) return;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  engine::Object& o = camera->object();
  const float step = CamController::movespeed * engine::Time::deltaTime();
  o.setPosition(o.position() + (o.right() * across + o.forward() * ahead) * step);
}

bool* MobileMultiplayer::held(const std::string& direction) {
  if (direction == "right") return &moveRight;
  if (direction == "left") return &moveLeft;
  if (direction == "up") return &moveUp;
  if (direction == "down") return &moveDown;
  return nullptr;
}

void MobileMultiplayer::MoveCameraButtonDown(std::string direction) {
  if (bool* b = held(direction)) *b = true;
}

void MobileMultiplayer::MoveCameraButtonUp(std::string direction) {
  if (bool* b = held(direction)) *b = false;
}

void MobileMultiplayer::ToggleDeployMode() {
  deployMode = !deployMode;
  if (engine::Object* button = object().world().findByName("Deploy units button"))
    if (auto* image = button->get<engine::ui::Image>()) image->color = deployMode ? kRed : kWhite;
  if (deployText) deployText->text = deployMode ? "DEPLOY MODE ENABLED" : "DEPLOY MODE DISABLED";
  // Deploying and selecting exclude each other.
  if (deployMode && localCastle && localCastle->selectionMode) localCastle->ChangeSelectionMode();
}

void MobileMultiplayer::SwitchSelectionMode() {
  selectionModeMove = !selectionModeMove;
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
