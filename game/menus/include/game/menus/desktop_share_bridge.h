#pragma once
// Sharing on a desktop, which has no share sheet: the message goes to the clipboard, ready to
// paste anywhere, and a notice on screen tells the player so.
#include "game/menus/share_bridge.h"

namespace game {

class DesktopShareBridge final : public ShareBridge {
 public:
  void share(std::string_view subject, std::string_view text, std::string_view chooserTitle) override;
};

}  // namespace game
