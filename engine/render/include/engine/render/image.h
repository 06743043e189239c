#pragma once
// RGBA8 pictures on the CPU: textures read from files, screenshots.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows from the top

  bool empty() const { return width <= 0 || height <= 0; }
  const uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  bool hasTransparency() const;
};

// False with `error` set when the file is missing or not a picture.
bool loadImageFile(const std::string& path, Image& out, std::string& error);
bool savePng(const std::string& path, const Image& image, std::string& error);

}  // namespace engine
