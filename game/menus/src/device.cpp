#include "game/menus/device.h"

#include "platform_device.h"

#include <memory>

#include "engine/core/engine.h"

namespace game {

Device& Device::current() {
  engine::Engine* e = engine::Engine::currentOrNull();
  if (!e) {
    static PlatformDevice platform;  // keeps nothing: it hands every request to the platform layer
    return platform;
  }
  return e->serviceOr<Device>([] { return std::make_unique<PlatformDevice>(); });
}

void Device::setCurrent(Device* device) {
  if (engine::Engine* e = engine::Engine::currentOrNull()) e->setService(device);
}

}  // namespace game
