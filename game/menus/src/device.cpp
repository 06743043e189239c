#include "game/menus/device.h"

#include "platform_device.h"

namespace game {
namespace {

Device* gDevice = nullptr;

}  // namespace

Device& Device::current() {
  static PlatformDevice platform;
  return gDevice ? *gDevice : platform;
}

void Device::setCurrent(Device* device) { gDevice = device; }

}  // namespace game
