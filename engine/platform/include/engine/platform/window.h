#pragma once
// The game's window on the desktop (SDL2) with its OpenGL context: 3.3 core, or OpenGL ES 3.0
// where the desktop offers only that. Resizable and aware of high-DPI screens: the engine draws
// and counts in the window's pixels. While open it provides the platform services.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/input_event.h"

namespace engine {

struct WindowSettings {
  std::string title = "Battlements";
  int width = 1280;  // the window's size in screen points
  int height = 720;
  bool fullscreen = false;
  bool resizable = true;
};

class Window {
 public:
  // Null with `error` set: no display, or no GL context of a version the renderer needs.
  static std::unique_ptr<Window> open(const WindowSettings& settings, std::string& error);
  // Empty when a window can be tried; otherwise why not (no display to show it on).
  static std::string whyNoDisplay();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The drawing area in pixels.
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }

  // Takes every pending event. Player input lands in `out` in order; a resize updates the pixel
  // size; closing the window sets closeRequested().
  void pollEvents(std::vector<InputEvent>& out);
  bool closeRequested() const { return closeRequested_; }

  void setFullscreen(bool on);
  bool fullscreen() const;
  // Screen refreshes to wait for each frame (0: off); a count the driver refuses falls back to 1.
  void setVSync(int count);
  void present();

 private:
  struct Parts;
  Window();
  void updatePixelSize();
  Vec2 toPixels(float x, float y) const;
  int touchId(long long finger);
  void releaseTouchId(long long finger);

  std::unique_ptr<Parts> parts_;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  int pointWidth_ = 0;
  int pointHeight_ = 0;
  bool closeRequested_ = false;
};

}  // namespace engine
