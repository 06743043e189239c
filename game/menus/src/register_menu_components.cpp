/*
 * Enters the menu component types in the engine's registry. Each type goes in under a string that
 * spells its class name exactly, capitals included. The whole list is filled by one call, which
 * has to come before anything looks these components up by name.
 */
#include "game/menus/register_menu_components.h"

#include "engine/core/registry.h"
#include "game/menus/back_to_menu.h"
#include "game/menus/city_names.h"
#include "game/menus/flags.h"
#include "game/menus/level_map_marks.h"
#include "game/menus/level_menu.h"
#include "game/menus/level_select_manager.h"
#include "game/menus/level_select_script.h"
#include "game/menus/level_selector.h"
#include "game/menus/lock_level.h"
#include "game/menus/menu_level_lock.h"
#include "game/menus/menu_manager.h"
#include "game/menus/music_player.h"
#include "game/menus/music_player_always_alive.h"
#include "game/menus/now_loading.h"
#include "game/menus/on_off_select.h"
#include "game/menus/page_sequence.h"
#include "game/menus/quit_menu.h"
#include "game/menus/scene_music.h"
#include "game/menus/settings.h"
#include "game/menus/slider_value_label.h"
#include "game/menus/splash_screen.h"
#include "game/menus/splash_spinner.h"
#include "game/menus/stone.h"
#include "game/menus/tab_marks.h"
#include "game/menus/time_stop.h"

namespace game {

// The compiler does not check the strings against the types. Renaming a class leaves its
// registered name as it was, and changing a string cuts off whatever still uses the old one.
void registerMenuComponents() {
  // Held by reference, so that the entries go into the engine's own registry and not into a local
  // copy.
  auto& r = engine::registry();
  r.add<SplashScreen>("SplashScreen");
  r.add<SplashScreen1>("SplashScreen1");
  r.add<menuManager>("menuManager");
  r.add<quitmenu>("quitmenu");
  r.add<ONOFFSELECT>("ONOFFSELECT");
  r.add<BACKTOMENU>("BACKTOMENU");
  r.add<nowLoading>("nowLoading");
  r.add<levelmenu>("levelmenu");
  r.add<DESTROY>("DESTROY");
  r.add<Timestop>("Timestop");
  r.add<stone>("stone");
  r.add<levelselectmanager>("levelselectmanager");
  r.add<MenuLevelLock>("MenuLevelLock");
  r.add<LevelMapMarks>("LevelMapMarks");
  r.add<CityNames>("CityNames");
  r.add<flags>("flags");
  r.add<LevelSelector>("LevelSelector");
  r.add<LevelSelectScript>("LevelSelectScript");
  r.add<LockLevel>("LockLevel");
  // This type and musicPlayer are registered separately; neither entry stands in for the other.
  r.add<musicPlayerAlwaysAlive>("musicPlayerAlwaysAlive");
  r.add<musicPlayer>("musicPlayer");
  r.add<SceneMusic>("SceneMusic");
  r.add<Settings>("Settings");
  r.add<SliderValueLabel>("SliderValueLabel");
  r.add<TabMarks>("TabMarks");
}

}  // namespace game
