/*
 * Removes its object from the network once its lifetime has passed, with the master client doing
 * the removal for everyone.
 */
#include "game/online/multiplayer_delete.h"

#include "engine/core/object.h"
#include "game/online/online_service.h"

namespace game {

void MultiplayerDelete::describe(engine::Fields<MultiplayerDelete>& f) { f.field("lifetime", &MultiplayerDelete::lifetime); }

void MultiplayerDelete::start() { startRoutine(RemoveAfterLifetime()); }

engine::Routine MultiplayerDelete::RemoveAfterLifetime() {
  co_await engine::WaitSeconds{lifetime};
  // Asked after the wait, so the client that is master at expiry is the one that destroys the
  // object.
  if (!online::isMasterClient(object())) co_return;
  if (engine::net::NetWorld* net = online::netOf(object())) net->destroy(object());
}

}  // namespace game
