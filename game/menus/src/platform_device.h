#pragma once
// The device as the platform layer offers it. With a window open the requests reach the desktop;
// without one (headless runs, tests) the platform remembers them, so a run can be checked and a
// headless runner can end on a quit.
#include "game/menus/device.h"

namespace game {

class PlatformDevice final : public Device {
 public:
  void openUrl(std::string_view address) override;
  void quit() override;
  void keepScreenAwake() override;
  void copyToClipboard(std::string_view text) override;
  // The platform has no on-screen notice yet: the text goes to the log.
  void showNotice(std::string_view text) override;
};

}  // namespace game
