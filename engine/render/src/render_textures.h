#pragma once
// The named textures that cameras draw into (Camera::targetTexture) and RawImages show.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framebuffer.h"

namespace engine {

class RenderTextures {
 public:
  // Every render texture is this many pixels square.
  static constexpr int kSize = 512;

  // Made (cleared to black) on first use.
  Framebuffer& get(std::string_view name);
  const Framebuffer* find(std::string_view name) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::unique_ptr<Framebuffer>, Hash, std::equal_to<>> targets_;
};

}  // namespace engine
