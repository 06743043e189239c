#pragma once
// The device's services for game code: web pages, quitting, the clipboard, the mouse cursor and
// keeping the screen awake. The window installs the desktop's services; without a window (headless
// runs, tests) every request is only remembered, so that it can be checked.
#include <string>
#include <string_view>

namespace engine {

class PlatformServices {
 public:
  virtual ~PlatformServices() = default;
  virtual void openUrl(const std::string& url) = 0;
  virtual void setClipboardText(const std::string& text) = 0;
  virtual void setCursor(const std::string& name) = 0;
  virtual void setKeepAwake(bool on) = 0;
};

struct Platform {
  // Opens an http, https or mailto address in the user's browser, handed over as one argument and
  // never through a shell. Anything else is refused: false with a warning.
  static bool openUrl(std::string_view url);
  static const std::string& lastOpenedUrl();

  // Asks the application to end after the current frame.
  static void quit();
  static bool quitRequested();

  static void setClipboardText(std::string_view text);
  static const std::string& clipboardText();

  // "arrow" (also ""), "crosshair", "target", or a picture under the asset roots ("cursors/NAME.png",
  // or the name itself when it has an extension). Pictures point with their top-left corner.
  static void setCursor(std::string_view name);
  static const std::string& cursor();

  // True: the screen never dims or sleeps while the game runs.
  static void setKeepAwake(bool on);
  static bool keepAwake();

  // The window sets its services while it is open; null goes back to remembering only.
  static void setServices(PlatformServices* services);
  // Forgets every request (a new run, a test).
  static void reset();
};

// True for the addresses openUrl accepts.
bool isOpenableUrl(std::string_view url);

}  // namespace engine
