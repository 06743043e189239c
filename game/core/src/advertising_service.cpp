#include "game/core/advertising_service.h"

#include <memory>

#include "engine/core/engine.h"

namespace game {

AdvertisingService& AdvertisingService::current() {
  engine::Engine* e = engine::Engine::currentOrNull();
  if (!e) {
    static NoAdvertising none;  // keeps nothing: code outside any game may share it
    return none;
  }
  return e->serviceOr<AdvertisingService>([] { return std::make_unique<NoAdvertising>(); });
}

void AdvertisingService::setCurrent(AdvertisingService* service) {
  if (engine::Engine* e = engine::Engine::currentOrNull()) e->setService(service);
}

}  // namespace game
