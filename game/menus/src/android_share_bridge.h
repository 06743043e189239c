#pragma once
// Android's share sheet through the Java objects of the running activity (Android builds only).
#include "game/menus/share_bridge.h"

namespace game {

class AndroidShareBridge final : public ShareBridge {
 public:
  // An intent ACTION_SEND of type "text/plain" with EXTRA_SUBJECT and EXTRA_TEXT, shown through
  // a chooser with the given title. Any Java exception is cleared: the share simply does not show.
  void share(std::string_view subject, std::string_view text, std::string_view chooserTitle) override;
};

}  // namespace game
