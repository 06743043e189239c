// The castle's bomb: it charges over time, is aimed with a light over the pointed point, and its
// blast kills the opponent's units within its radius. The master client sets every bomb off; the
// client asks for its own by remote call.
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/net/world/net_math.h"
#include "engine/ui/image.h"
#include "game/core/bomb_blast.h"
#include "game/online/castle_multiplayer.h"
#include "game/online/online_service.h"
#include "finite_vector.h"
#include "game/online/unit.h"
#include "ui_text.h"

namespace game {

using engine::Vec3;
namespace net = engine::net;

namespace {

constexpr engine::Color kCharging{1, 0, 0, 1};
constexpr engine::Color kCharged{0, 1, 1, 1};

}  // namespace

bool CastleMultiplayer::aimingBomb() const { return gameUI && gameUI->bombRange && gameUI->bombRange->shown(); }

void CastleMultiplayer::chargeBomb() {
  engine::Object* bar = gameUI ? gameUI->bombLoadingBar.get() : nullptr;
  engine::ui::Image* image = bar ? bar->get<engine::ui::Image>() : nullptr;
  if (bombProgress < 1) {
    bombProgress += engine::Time::deltaTime() * bombLoadingSpeed;
    if (image && image->color != kCharging) image->color = kCharging;
  } else if (!image || image->color != kCharged) {
    bombProgress = 1;
    if (image) image->color = kCharged;
  }
  online::setImageFill(bar, bombProgress);
}

void CastleMultiplayer::PlaceBomb() {
  if (bombProgress < 1 || !gameUI || !gameUI->bombRange) return;
  gameUI->bombRange->setShown(true);
}

void CastleMultiplayer::UpdateBombRange() {
  if (!gameUI || !gameUI->bombRange) return;
  const Vec3 p = MousePositionInWorld(false);
  if (p == Vec3(0, 0, 0)) return;  // the pointer meets nothing to aim at: the light stays
  aimBombLight(*gameUI->bombRange, p, bombRange);
}

void CastleMultiplayer::SpawnBombMaster(Vec3 position) {
  bombProgress = 0;
  if (gameUI) online::setShown(gameUI->bombRange.get(), false);
  if (master) {
    SpawnBomb(position, clientUnit);
  } else if (auto* identity = object().get<net::NetworkIdentity>()) {
    identity->rpc("BombRPC", net::RpcTarget::MasterClient, {net::NetValue(net::toNet(position))});
  }
}

void CastleMultiplayer::BombRPC(Vec3 position) {
  if (!acceptFromClientCastleOwner("BombRPC")) return;
  if (!online::finite(position)) {
    online::refuseCall(object(), "BombRPC", "the position is not finite");
    return;
  }
  SpawnBomb(position, masterClientUnit);
}

void CastleMultiplayer::SpawnBomb(Vec3 spawnPosition, const std::string& targetTag) {
  net::NetWorld* netWorld = online::netOf(object());
  if (!netWorld) return;
  if (bombExplosion) netWorld->instantiate(bombExplosion->name(), spawnPosition, engine::identityRotation());
  if (targetTag.empty()) return;
  // Through Die, so that each one counts as a kill and is labelled like any other.
  for (engine::Object* hit : reachedByBlast(object().world(), targetTag, spawnPosition, bombRange))
    if (Unit* unit = hit->get<Unit>()) unit->Die();
}

}  // namespace game
