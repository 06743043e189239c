#include "game/core/advertising_service.h"

namespace game {
namespace {

AdvertisingService* gService = nullptr;

}  // namespace

AdvertisingService& AdvertisingService::current() {
  static NoAdvertising none;
  return gService ? *gService : none;
}

void AdvertisingService::setCurrent(AdvertisingService* service) { gService = service; }

}  // namespace game
