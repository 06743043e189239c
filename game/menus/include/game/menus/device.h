#pragma once
// What the menus ask of the device beyond the scene: web pages, quitting, the screen kept awake,
// the clipboard and a short on-screen notice. The platform layer serves them (a headless run only
// remembers them); tests record them.

#include <string_view>

namespace game {

class Device {
 public:
  virtual ~Device() = default;
  // `address` is already checked to be a plain http or https address.
  virtual void openUrl(std::string_view address) = 0;
  virtual void quit() = 0;
  virtual void keepScreenAwake() = 0;
  virtual void copyToClipboard(std::string_view text) = 0;
  virtual void showNotice(std::string_view text) = 0;

  // The running engine's device: the one set last, else the platform layer's.
  static Device& current();
  // For the running engine; not owned; null restores the platform layer's.
  static void setCurrent(Device* device);
};

}  // namespace game
