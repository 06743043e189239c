/*
 * Supplies GPU textures by name and keeps them until the cache is destroyed. On a miss, get asks
 * the procedural generator first, then searches for an image file, and settles for the shared
 * white texture if both fail. upload creates the GL texture with its mipmaps, and applyTo puts the
 * current quality settings on it. applyQuality stores new settings and goes over the loaded
 * textures again, while later loads pick them up in get.
 */
#include "texture_cache.h"

#include <algorithm>
#include <cmath>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/render/image.h"
#include "procedural_textures.h"

namespace engine {
namespace {

// Generated textures cover ground and walls seen at grazing angles: they ask for filtering.
constexpr float kGeneratedAnisotropy = 4;
constexpr float kForcedAnisotropy = 16;

std::optional<std::filesystem::path> findTextureFile(std::string_view name) {
  // A name with a dot is looked up as it stands; "brick" is tried as textures/brick.png, then as
  // sprites/brick.png.
  if (name.find('.') != std::string_view::npos) return Assets::find(name);
  // World textures live under textures/, interface pictures (ui::Image sprites) under sprites/.
  if (auto path = Assets::find("textures/" + std::string(name) + ".png")) return path;
  return Assets::find("sprites/" + std::string(name) + ".png");
}

}  // namespace

TextureCache::TextureCache() {
  glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAnisotropy_);
  // Without anisotropic filtering support the query raises a GL error. Reading it here also clears
  // it, and a limit of 1 turns the feature off.
  if (glGetError() != GL_NO_ERROR || maxAnisotropy_ < 1) maxAnisotropy_ = 1;
  Image image;
  generateTexture("white", image);
  white_ = std::make_unique<GpuTexture>(upload(image, 1));
}

TextureCache::~TextureCache() {
  for (auto& [name, texture] : textures_)
    if (texture.id != white_->id) glDeleteTextures(1, &texture.id);
  glDeleteTextures(1, &white_->id);
}

GpuTexture TextureCache::upload(const Image& image, float anisotropy) {
  GpuTexture t;
  t.width = image.width;
  t.height = image.height;
  t.transparent = image.hasTransparency();
  t.anisotropy = anisotropy;
  // Counts the full mipmap chain down to one pixel: 512 by 256 gives 1 + 9 = 10 levels.
  t.levels = 1 + static_cast<int>(std::floor(std::log2(std::max(image.width, image.height))));
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // GL counts rows from the bottom: the first row uploaded is v = 0.
  const size_t row = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> flipped(image.rgba.size());
  // Reverses the row order: in an image of height 4, row 0 moves to row 3.
  for (int y = 0; y < image.height; ++y)
    std::copy_n(&image.rgba[static_cast<size_t>(y) * row], row,
                &flipped[static_cast<size_t>(image.height - 1 - y) * row]);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return t;
}

const GpuTexture& TextureCache::get(std::string_view name) {
  if (name.empty()) return *white_;
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  Image image;
  float anisotropy = kGeneratedAnisotropy;
  bool found = generateTexture(name, image);
  if (!found) {
    anisotropy = 1;
    std::string error;
    if (const auto path = findTextureFile(name))
      found = loadImageFile(path->string(), image, error);
    else
      error = "no texture '" + std::string(name) + "' under the asset roots";
    if (!found) log::warning(error + "; drawn white");
  }
  // A missing name is stored with a copy of white's handle, so the search and the warning are not
  // repeated for it.
  GpuTexture texture = found ? upload(image, anisotropy) : *white_;
  if (found) applyTo(texture);
  return textures_.emplace(std::string(name), texture).first->second;
}

void TextureCache::applyTo(const GpuTexture& t) const {
  glBindTexture(GL_TEXTURE_2D, t.id);
  // Skips the largest levels: a limit of 2 starts at a quarter of the width and height. Small
  // textures stop at their last level.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, std::min(mipLimit_, t.levels - 1));
  float anisotropy = 1;
  if (filtering_ == AnisotropicFiltering::Enable) anisotropy = t.anisotropy;
  // Forcing raises the value to at least 16, and the driver's limit then caps it: a maximum of 8
  // gives 8.
  if (filtering_ == AnisotropicFiltering::ForceEnable) anisotropy = std::max(t.anisotropy, kForcedAnisotropy);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, std::min(anisotropy, maxAnisotropy_));
}

void TextureCache::applyQuality(int mipLimit, AnisotropicFiltering filtering) {
  // Unchanged settings cost nothing, so repeated calls do not touch the textures.
  if (mipLimit == mipLimit_ && filtering == filtering_) return;
  mipLimit_ = mipLimit;
  filtering_ = filtering;
  for (const auto& [name, texture] : textures_)
    if (texture.id != white_->id) applyTo(texture);
}

}  // namespace engine
