/*
 * Runs the main menu: its buttons lead to the level selection, to web pages or to the sharing of a
 * text, and back leads to the quit scene. Scene changes and sharing run as routines, while pages
 * open at once within the tap.
 */
#include "game/menus/menu_manager.h"

#include "game/core/advertising_service.h"
#include "game/menus/menu_links.h"
#include "game/core/scene_names.h"
#include "game/menus/share_bridge.h"

namespace game {

// Start values from the config file; describe() exposes both as fields as well.
menuManager::menuManager() : subject(MenuLinks::get().shareSubject), body(MenuLinks::get().shareBody) {}

void menuManager::describe(engine::Fields<menuManager>& f) {
  describeController(f);
  f.field("subject", &menuManager::subject).field("body", &menuManager::body);
  f.op("OnAndroidTextSharingClick", &menuManager::OnAndroidTextSharingClick);
}

void menuManager::onTap(std::string_view name) {
  if (name == "MenuButton_01") {
    // No playSfx() here, unlike the page buttons: loadLevel() hands the sound to changeScene().
    startRoutine(loadLevel(std::string(scenes::levelSelect)));
  } else if (name == "MenuButton_02") {
    playSfx(menuTapSfx);
    // The sound comes first, before openWebPage() hands over to the device.
    openWebPage(MenuLinks::get().storePage);
  } else if (name == "MenuButton_03") {
    playSfx(menuTapSfx);
    openWebPage(MenuLinks::get().makerPage);
  } else if (name == "MenuButton_05") {
    playSfx(menuTapSfx);
    openWebPage(MenuLinks::get().privacyPage);
  } else if (name == "MenuButton_06") {
    OnAndroidTextSharingClick();
  }
}

void menuManager::onBackHeld() {
  AdvertisingService::current().showFullScreenAdvert();
  startRoutine(quitLevel(std::string(scenes::quit)));
}

engine::Routine menuManager::loadLevel(std::string level) {
  // Uses a longer time than quitLevel(), 2.5 against 0.5, and the pressed look for menu buttons.
  return changeScene(object(), menuTapSfx, objectTapped, {std::move(level), 2.5, kPressedMenuButton});
}

engine::Routine menuManager::quitLevel(std::string level) {
  return changeScene(object(), menuTapSfx, objectTapped, {std::move(level), 0.5});
}

engine::Routine menuManager::ShareAndroidText() {
  // Lets the current frame finish before the device's sharing takes over.
  co_await engine::EndOfFrame{};
  ShareBridge::current().share(subject, body, "Share Via");
}

void menuManager::OnAndroidTextSharingClick() { startRoutine(ShareAndroidText()); }

}  // namespace game
