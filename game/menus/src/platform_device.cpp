/*
 * Forwards device requests to the engine's platform layer and keeps no state of its own.
 */
#include "platform_device.h"

#include <string>

#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace game {

void PlatformDevice::openUrl(std::string_view address) { engine::Platform::openUrl(address); }
void PlatformDevice::quit() { engine::Platform::quit(); }
void PlatformDevice::keepScreenAwake() { engine::Platform::setKeepAwake(true); }
void PlatformDevice::copyToClipboard(std::string_view text) { engine::Platform::setClipboardText(text); }
// The view is copied into a string because a literal and a string_view do not join with +.
void PlatformDevice::showNotice(std::string_view text) { engine::log::info("notice: " + std::string(text)); }

}  // namespace game
