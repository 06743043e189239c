#pragma once
// Interface texts drawn by SDL2_ttf into textures, one per distinct text, size, wrap width and
// alignment, kept while they are in use. A steady interface makes no new textures.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "gl.h"

struct _TTF_Font;

namespace engine {

enum class LineAlignment { Left, Center, Right };

class TextCache {
 public:
  struct Entry {
    GLuint texture = 0;
    int width = 0;  // pixels; the first row of the texture is the top of the text
    int height = 0;
    uint64_t lastUsed = 0;
  };

  // False when SDL2_ttf or the font cannot be started; texts are then not drawn.
  bool init(std::string& error);
  ~TextCache();

  // White text with its coverage in alpha; null for empty text or text that cannot be drawn.
  // `wrapWidth` 0 breaks lines only at "\n".
  const Entry* get(std::string_view text, int pixelSize, int wrapWidth, LineAlignment align, uint64_t frame);
  // Frees the textures of texts not drawn for a while.
  void evict(uint64_t frame);

 private:
  _TTF_Font* font(int pixelSize);
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::string fontPath_;
  std::unordered_map<int, _TTF_Font*> fonts_;
  std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
  std::string key_;  // reused: looking a text up allocates nothing
  bool started_ = false;
};

}  // namespace engine
