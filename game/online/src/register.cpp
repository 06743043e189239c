/*
 * Enters the online component types in the engine's registry under fixed names, together with the
 * network identity they rely on.
 */
#include "game/online/register.h"

#include "engine/core/registry.h"
#include "engine/net/world/network_identity.h"
#include "game/online/archer.h"
#include "game/online/box_select_units.h"
#include "game/online/castle_multiplayer.h"
#include "game/online/game_ui.h"
#include "game/online/initialize_game.h"
#include "game/online/lobby.h"
#include "game/online/main_menu.h"
#include "game/online/mobile_multiplayer.h"
#include "game/online/multiplayer_delete.h"
#include "game/online/simple_rotation.h"
#include "game/online/unit.h"

namespace game {

// Must run before a scene that uses these names is loaded. The strings are the keys scene data
// refers to, so renaming a class must leave its string unchanged or the scenes must change with
// it.
void registerOnlineComponents() {
  engine::ComponentRegistry& r = engine::registry();
  // Scene data names it before any service is joined to the engine.
  r.add<engine::net::NetworkIdentity>("NetworkIdentity");
  r.add<MainMenu>("MainMenu");
  r.add<Lobby>("Lobby");
  r.add<InitializeGame>("InitializeGame");
  r.add<GameUI>("GameUI");
  r.add<CastleMultiplayer>("CastleMultiplayer");
  r.add<Unit>("Unit");
  r.add<Archer>("Archer");
  r.add<MultiplayerDelete>("MultiplayerDelete");
  r.add<SimpleRotation>("SimpleRotation");
  r.add<BoxSelectUnits>("BoxSelectUnits");
  r.add<MobileMultiplayer>("MobileMultiplayer");
}

}  // namespace game
