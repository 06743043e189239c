/*
 * Adds the campaign's component types to the engine's registry under fixed names.
 * registerCampaignComponents() fetches the one registry and makes an add call per type, so a new
 * component needs its include and its line here. The calls do not use each other's results.
 */
#include "game/campaign/register.h"

#include "engine/core/registry.h"
#include "game/campaign/archer.h"
#include "game/core/arrow.h"
#include "game/campaign/castle.h"
#include "game/campaign/character.h"
#include "game/campaign/character_manager.h"
#include "game/campaign/delete_particles.h"
#include "game/campaign/empty_list_note.h"
#include "game/campaign/enemy_spawner.h"
#include "game/campaign/environment_groups.h"
#include "game/campaign/fade_out.h"
#include "game/campaign/level_missions.h"
#include "game/campaign/manager.h"
#include "game/campaign/mission_hud.h"
#include "game/campaign/scrolling_uvs.h"
#include "game/campaign/selected_button_mark.h"
#include "game/campaign/shop.h"
#include "game/campaign/shop_looks.h"
#include "game/campaign/team_colours.h"
#include "game/campaign/walk_area.h"

namespace game {

void registerCampaignComponents() {
  engine::ComponentRegistry& r = engine::registry();
  // Each string matches its type's spelling, including the lower-case "archer". Text look-ups such
  // as findObjectWithComponent() compare names exactly, so changing a string also means changing
  // the places that use it.
  r.add<Castle>("Castle");
  r.add<Character>("Character");
  r.add<CharacterManager>("CharacterManager");
  r.add<Manager>("Manager");
  r.add<LevelMissions>("LevelMissions");
  r.add<MissionHud>("MissionHud");
  r.add<archer>("archer");
  r.add<Arrow>("Arrow");
  r.add<WalkArea>("WalkArea");
  r.add<DeleteParticles>("DeleteParticles");
  r.add<FadeOut>("FadeOut");
  r.add<EnemySpawner>("EnemySpawner");
  r.add<EmptyListNote>("EmptyListNote");
  r.add<SelectedButtonMark>("SelectedButtonMark");
  r.add<EnvManager>("EnvManager");
  r.add<WaveManager>("WaveManager");
  r.add<ScrollingUVs>("ScrollingUVs");
  r.add<Shop>("Shop");
  r.add<ShopLooks>("ShopLooks");
  r.add<TeamColours>("TeamColours");
  r.add<FaceCamera>("FaceCamera");
}

}  // namespace game
