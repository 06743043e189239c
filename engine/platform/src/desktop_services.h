#pragma once
// The platform services of a desktop session, on SDL2: needs the window's video subsystem.
#include <string>
#include <unordered_map>

#include "engine/platform/platform.h"

struct SDL_Cursor;

namespace engine {

class DesktopServices : public PlatformServices {
 public:
  ~DesktopServices() override;
  void openUrl(const std::string& url) override;
  void setClipboardText(const std::string& text) override;
  void setCursor(const std::string& name) override;
  void setKeepAwake(bool on) override;

 private:
  SDL_Cursor* makeCursor(const std::string& name);
  std::unordered_map<std::string, SDL_Cursor*> cursors_;
};

}  // namespace engine
