#pragma once
// Hands a text to the device's way of sharing: the share sheet on Android, the clipboard and an
// on-screen notice on a desktop. Fire-and-forget: nothing is reported back.
#include <string_view>

namespace game {

class ShareBridge {
 public:
  virtual ~ShareBridge() = default;
  virtual void share(std::string_view subject, std::string_view text, std::string_view chooserTitle) = 0;

  // The running engine's bridge: the one set last, else the platform's own.
  static ShareBridge& current();
  // For the running engine; not owned; null restores the platform's own bridge.
  static void setCurrent(ShareBridge* bridge);
};

}  // namespace game
