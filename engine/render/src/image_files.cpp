/*
 * Reads picture files into RGBA8 memory and writes them as PNG through the stb libraries,
 * reporting failure as false plus a message naming the path.
 */
#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/render/image.h"

namespace engine {

// Alpha is every fourth byte starting at index 3; an image without pixels counts as opaque.
bool Image::hasTransparency() const {
  for (size_t i = 3; i < rgba.size(); i += 4)
    if (rgba[i] < 255) return true;
  return false;
}

bool loadImageFile(const std::string& path, Image& out, std::string& error) {
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb convert to RGBA whatever the file holds; channels receives the file's
  // own count.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot be read");
    return false;
  }
  out.width = w;
  out.height = h;
  // Widening to size_t before multiplying keeps the byte count from overflowing int.
  out.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return true;
}

bool savePng(const std::string& path, const Image& image, std::string& error) {
  if (image.empty()) return error = "nothing to write to " + path, false;
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4))
    return error = "cannot write " + path, false;
  return true;
}

}  // namespace engine
