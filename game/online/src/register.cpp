#include "game/online/register.h"

#include "engine/core/registry.h"
#include "game/online/castle_multiplayer.h"
#include "game/online/game_ui.h"
#include "game/online/initialize_game.h"
#include "game/online/lobby.h"
#include "game/online/main_menu.h"

namespace game {

void registerOnlineComponents() {
  engine::ComponentRegistry& r = engine::registry();
  r.add<MainMenu>("MainMenu");
  r.add<Lobby>("Lobby");
  r.add<InitializeGame>("InitializeGame");
  r.add<GameUI>("GameUI");
  r.add<CastleMultiplayer>("CastleMultiplayer");
}

}  // namespace game
