#pragma once
// Where asset files are found: the source tree's assets/ and the build's generated assets.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

struct Assets {
  // Searched in order; the first root holding the file wins.
  static void setRoots(std::vector<std::filesystem::path> roots);
  static const std::vector<std::filesystem::path>& roots();
  // A relative path such as "audio/click.wav"; nothing for absolute paths or paths leaving the roots.
  static std::optional<std::filesystem::path> find(std::string_view relative);
  // An installed program keeps its assets at a fixed place relative to its executable, so a moved
  // or relocated installation still finds them; nothing when that folder holds no scenes (a build
  // tree).
  static std::optional<std::filesystem::path> besideExecutable(const std::filesystem::path& relative);
};

}  // namespace engine
