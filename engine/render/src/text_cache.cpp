/*
 * Draws interface strings with SDL2_ttf and keeps them as GL textures for reuse. After a
 * successful init, get looks for an entry under a key made of all that shapes the picture; on a
 * miss it opens the font at that size, draws the text and uploads it. Each get stamps its entry
 * with the caller's frame number, and evict frees entries whose stamp has grown too old.
 */
#include "text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/assets.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr const char* kFontFile = "DejaVuSans.ttf";
constexpr const char* kSystemFonts = "/usr/share/fonts/truetype/dejavu/";
constexpr uint64_t kUnusedFrames = 120;
constexpr int kLargestSize = 256;

std::string findFont() {
  // A font among the assets takes precedence over the system's copy.
  if (const auto path = Assets::find(std::string("fonts/") + kFontFile)) return path->string();
  const std::filesystem::path system = std::filesystem::path(kSystemFonts) / kFontFile;
  return std::filesystem::exists(system) ? system.string() : std::string();
}

}  // namespace

bool TextCache::init(std::string& error) {
  fontPath_ = findFont();
  if (fontPath_.empty()) return error = std::string("no font ") + kFontFile + " (package fonts-dejavu-core)", false;
  if (TTF_Init() != 0) return error = std::string("SDL2_ttf: ") + TTF_GetError(), false;
  started_ = true;
  return true;
}

TextCache::~TextCache() {
  // Entries that could not be drawn hold texture 0, which GL ignores. Fonts have to be closed
  // before TTF_Quit.
  for (auto& [key, entry] : entries_) glDeleteTextures(1, &entry.texture);
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
  if (started_) TTF_Quit();
}

TTF_Font* TextCache::font(int pixelSize) {
  if (auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(fontPath_.c_str(), pixelSize);
  if (!f) log::warning(std::string("cannot open the font: ") + TTF_GetError());
  // A failure is stored as null, so each size is tried and warned about once.
  fonts_.emplace(pixelSize, f);
  return f;
}

const TextCache::Entry* TextCache::get(std::string_view text, int pixelSize, int wrapWidth, LineAlignment align,
                                       uint64_t frame) {
  if (!started_ || text.empty()) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, kLargestSize);
  wrapWidth = std::max(wrapWidth, 0);
  // Centred "Hi" at size 24 without wrapping gives "24/0/1/Hi". The text comes last, so slashes
  // inside it cannot be confused with the separators.
  key_.clear();
  key_.append(std::to_string(pixelSize)).append("/").append(std::to_string(wrapWidth)).append("/");
  key_.push_back(static_cast<char>('0' + static_cast<int>(align)));
  key_.append("/").append(text);
  if (auto it = entries_.find(std::string_view(key_)); it != entries_.end()) {
    it->second.lastUsed = frame;
    return it->second.texture ? &it->second : nullptr;
  }
  Entry entry;
  entry.lastUsed = frame;
  TTF_Font* f = font(pixelSize);
  if (f) {
    // Alignment is state of the font, which texts of the same size share, so it is set before each
    // drawing.
    TTF_SetFontWrappedAlign(f, align == LineAlignment::Left     ? TTF_WRAPPED_ALIGN_LEFT
                               : align == LineAlignment::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                : TTF_WRAPPED_ALIGN_RIGHT);
    const std::string copy(text);  // SDL2_ttf wants a terminated string
    SDL_Surface* drawn =
        TTF_RenderUTF8_Blended_Wrapped(f, copy.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrapWidth));
    // RGBA32 means the bytes lie in the order R, G, B, A on any machine, as the upload below
    // expects.
    SDL_Surface* rgba = drawn ? SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (rgba) {
      entry.width = rgba->w;
      entry.height = rgba->h;
      glGenTextures(1, &entry.texture);
      glBindTexture(GL_TEXTURE_2D, entry.texture);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      // SDL may pad its rows, so GL is told the true row length in pixels.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
      // Left set, this would skew later uploads, such as those of TextureCache, which do not set
      // it themselves.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(drawn);
  }
  // A text that cannot be drawn is remembered too, so that it is not tried every frame.
  auto [it, inserted] = entries_.emplace(key_, entry);
  return it->second.texture ? &it->second : nullptr;
}

void TextCache::evict(uint64_t frame) {
  std::erase_if(entries_, [&](auto& pair) {
    // An entry last used in frame 100 survives frame 220 and goes in 221. The subtraction is
    // unsigned, so a frame number lower than the stamp would wrap and evict the entry.
    if (frame - pair.second.lastUsed <= kUnusedFrames) return false;
    if (pair.second.texture) glDeleteTextures(1, &pair.second.texture);
    return true;
  });
}

}  // namespace engine
