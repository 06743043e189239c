/*
 * Carries out platform requests through SDL and the external opener. Cursors are made on first use
 * and kept by name: system shapes come first, then pictures drawn in code, then image files. A
 * name that yields nothing falls back to the arrow. Failures to open an address, set the clipboard
 * or find a cursor are logged, not returned.
 */
#include "desktop_services.h"

#include <SDL.h>
#include <stb_image.h>

#include <string_view>

#include "cursor_pictures.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "url_opener.h"

namespace engine {
namespace {

// Expects tightly packed rows of four bytes per pixel. The surface only borrows `rgba`, but the
// finished cursor has its own copy, so the caller may free the pixels as soon as this returns.
SDL_Cursor* pictureCursor(int width, int height, const unsigned char* rgba) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba), width, height, 32,
                                                            width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, 0, 0);
  SDL_FreeSurface(surface);
  return cursor;
}

SDL_Cursor* fileCursor(const std::string& name) {
  const auto path = name.find('.') != std::string::npos ? Assets::find(name) : Assets::find("cursors/" + name + ".png");
  if (!path) return nullptr;
  int width = 0, height = 0, channels = 0;
  // The final 4 makes stb_image expand every picture to RGBA, whatever channels the file has, as
  // pictureCursor needs.
  unsigned char* pixels = stbi_load(path->string().c_str(), &width, &height, &channels, 4);
  if (!pixels) return nullptr;
  SDL_Cursor* cursor = pictureCursor(width, height, pixels);
  stbi_image_free(pixels);
  return cursor;
}

}  // namespace

DesktopServices::~DesktopServices() {
  for (auto& [name, cursor] : cursors_) SDL_FreeCursor(cursor);
}

void DesktopServices::openUrl(const std::string& url) {
  std::string error;
  if (!launchOpener("xdg-open", url, error)) log::warning("cannot open " + url + ": " + error);
}

void DesktopServices::setClipboardText(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) != 0) log::warning(std::string("clipboard: ") + SDL_GetError());
}

SDL_Cursor* DesktopServices::makeCursor(const std::string& name) {
  if (name == "arrow") return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  if (name == "crosshair") return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
  CursorPicture picture;
  if (drawCursorPicture(name, picture)) return pictureCursor(picture.width, picture.height, picture.rgba.data());
  return fileCursor(name);
}

void DesktopServices::setCursor(const std::string& name) {
  auto it = cursors_.find(name);
  if (it == cursors_.end()) {
    SDL_Cursor* cursor = makeCursor(name);
    // Without a system arrow (SDL's offscreen driver) the pointer stays as it is.
    if (!cursor && name != "arrow") {
      log::warning("no cursor '" + name + "'; the arrow is shown");
      // A new arrow is made instead of sharing the one stored under "arrow", because the
      // destructor frees the cursor of each entry.
      cursor = makeCursor("arrow");
    }
    // A null result is stored too, so a name is tried, and warned about, only once.
    it = cursors_.emplace(name, cursor).first;
  }
  if (it->second) SDL_SetCursor(it->second);
}

void DesktopServices::setKeepAwake(bool on) {
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

}  // namespace engine
