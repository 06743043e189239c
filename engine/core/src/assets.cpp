/*
 * Turns relative asset names into paths of files that exist, by trying a process-wide list of root
 * directories in order, and can derive such a directory from where the running program sits.
 * setRoots replaces the whole list; until it is called, find has nowhere to look and returns
 * nothing.
 */
#include "engine/core/assets.h"

#include <system_error>

namespace engine {
namespace {
std::vector<std::filesystem::path>& rootList() {
  static std::vector<std::filesystem::path> roots;
  return roots;
}
}  // namespace

void Assets::setRoots(std::vector<std::filesystem::path> roots) { rootList() = std::move(roots); }

const std::vector<std::filesystem::path>& Assets::roots() { return rootList(); }

std::optional<std::filesystem::path> Assets::find(std::string_view relative) {
  const std::filesystem::path rel(relative);
  if (rel.empty() || rel.is_absolute()) return std::nullopt;
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;  // names come from data files: keep them inside the roots
  for (const auto& root : rootList()) {
    std::error_code ec;
    const auto candidate = root / rel;
    // Earlier roots win: if roots A and B both hold x.png, A/x.png is returned. Passing ec makes a
    // filesystem error count as not found instead of throwing.
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> Assets::besideExecutable(const std::filesystem::path& relative) {
  std::error_code ec;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  const std::filesystem::path dir = (executable.parent_path() / relative).lexically_normal();
  // The directory is accepted if it holds a scenes subdirectory.
  if (!std::filesystem::is_directory(dir / "scenes", ec)) return std::nullopt;
  return dir;
}

}  // namespace engine
