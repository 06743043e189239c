#include "game/menus/share_bridge.h"

#if defined(__ANDROID__)
#include "android_share_bridge.h"
#else
#include "game/menus/desktop_share_bridge.h"
#endif

namespace game {
namespace {

#if defined(__ANDROID__)
using PlatformShareBridge = AndroidShareBridge;
#else
using PlatformShareBridge = DesktopShareBridge;
#endif

ShareBridge* gBridge = nullptr;

}  // namespace

ShareBridge& ShareBridge::current() {
  static PlatformShareBridge platform;
  return gBridge ? *gBridge : platform;
}

void ShareBridge::setCurrent(ShareBridge* bridge) { gBridge = bridge; }

}  // namespace game
