#pragma once
// Textures on the GPU by name: generated ones, then PNG files under the asset roots
// ("textures/NAME.png", then "sprites/NAME.png", or the name itself when it has an extension).
// Each keeps its full mip chain; the quality settings decide how much of it is used.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/quality_settings.h"
#include "gl.h"

namespace engine {

struct Image;

struct GpuTexture {
  GLuint id = 0;
  int width = 0;
  int height = 0;
  int levels = 1;
  bool transparent = false;  // some pixels are not opaque
  float anisotropy = 1;      // what the texture asks for when filtering is on where asked
};

class TextureCache {
 public:
  TextureCache();
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // A texture that cannot be found or read is white, with one warning.
  const GpuTexture& get(std::string_view name);
  const GpuTexture& white() const { return *white_; }
  // The mip limit and the anisotropic filtering for every texture, now and later.
  void applyQuality(int mipLimit, AnisotropicFiltering filtering);

  // Uploads a picture (rows from the top) with mips; the caller owns the GL texture.
  static GpuTexture upload(const Image& image, float anisotropy);

 private:
  void applyTo(const GpuTexture& texture) const;
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, GpuTexture, Hash, std::equal_to<>> textures_;
  std::unique_ptr<GpuTexture> white_;
  int mipLimit_ = 0;
  AnisotropicFiltering filtering_ = AnisotropicFiltering::Disable;
  float maxAnisotropy_ = 1;
};

}  // namespace engine
