/*
 * Records the chosen level in the preferences, for other code to read. GoToLevel() stores it in
 * two forms and then swaps the banner for a full-screen advert; StarGame() stores only the level
 * given to it. None of the methods here loads a scene.
 */
#include "game/menus/level_selector.h"

#include "engine/prefs/preference_store.h"
#include "game/core/preference_keys.h"
#include "game/core/advertising_service.h"

namespace game {

void LevelSelector::describe(engine::Fields<LevelSelector>& f) {
  f.field("LevelName", &LevelSelector::LevelName).field("LevelNameload", &LevelSelector::LevelNameload);
  f.op("GoToLevel", &LevelSelector::GoToLevel)
      .op("GoToLevel2", &LevelSelector::GoToLevel2)
      .op("GoToLevel3", &LevelSelector::GoToLevel3)
      .op("StarGame", &LevelSelector::StarGame)
      .op("RestartLevel", &LevelSelector::RestartLevel)
      .op("ReloadLevel", &LevelSelector::ReloadLevel);
}

void LevelSelector::GoToLevel() {
  auto& prefs = engine::PreferenceStore::current();
  // With LevelName "7" this key gets the scene name "scene7", and the next one the bare "7". Both
  // come from the same field, so they agree.
  prefs.setString(keys::currentLevelToLoad, "scene" + LevelName);
  prefs.setString(keys::currentLevel, LevelName);
  AdvertisingService::current().showFullScreenAdvert();
  AdvertisingService::current().hideBanner();
}

void LevelSelector::GoToLevel3() { GoToLevel(); }

void LevelSelector::StarGame(std::string currentLevel) {
  engine::PreferenceStore::current().setString(keys::currentLevel, currentLevel);
}

}  // namespace game
