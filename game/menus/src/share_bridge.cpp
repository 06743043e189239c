/*
 * Chooses the share bridge type when the program is built and hands out the current bridge, which
 * belongs to the engine's services if there is an engine.
 */
#include "game/menus/share_bridge.h"

#include <memory>

#include "engine/core/engine.h"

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

}  // namespace

ShareBridge& ShareBridge::current() {
  engine::Engine* e = engine::Engine::currentOrNull();
  if (!e) {
    static PlatformShareBridge platform;  // keeps nothing: it hands the message to the platform layer
    return platform;
  }
  return e->serviceOr<ShareBridge>([] { return std::make_unique<PlatformShareBridge>(); });
}

void ShareBridge::setCurrent(ShareBridge* bridge) {
  // Without an engine the call does nothing, and current goes on returning its static bridge.
  if (engine::Engine* e = engine::Engine::currentOrNull()) e->setService(bridge);
}

}  // namespace game
