/*
 * Joins subject and text into one message, copies it to the clipboard and shows it in a notice.
 */
#include "game/menus/desktop_share_bridge.h"

#include <string>

#include "game/menus/device.h"

namespace game {

void DesktopShareBridge::share(std::string_view subject, std::string_view text, std::string_view chooserTitle) {
  std::string message(subject);
  // The line break goes only between two non-empty parts, so a lone subject or text gets none.
  if (!message.empty() && !text.empty()) message += "\n";
  message += text;
  Device::current().copyToClipboard(message);
  Device::current().showNotice(std::string(chooserTitle) + ": copied to the clipboard\n" + message);
}

}  // namespace game
