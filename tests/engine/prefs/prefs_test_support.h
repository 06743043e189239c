#pragma once
// Small fixtures for the preference store tests: a scratch directory and a log recorder.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace prefs_test {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bm-prefs-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Names of the directory's entries, sorted.
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& e : std::filesystem::directory_iterator(path_)) result.push_back(e.path().filename().string());
    std::sort(result.begin(), result.end());
    return result;
  }

 private:
  std::filesystem::path path_;
};

// Records every log line while alive; restores the previous sink afterwards.
class LogCapture {
 public:
  LogCapture() {
    previous_ = engine::log::setSink(
        [this](engine::LogLevel level, std::string_view message) { lines_.emplace_back(level, std::string(message)); });
  }
  ~LogCapture() { engine::log::setSink(std::move(previous_)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] std::vector<std::string> at(engine::LogLevel level) const {
    std::vector<std::string> result;
    for (const auto& [l, text] : lines_) {
      if (l == level) result.push_back(text);
    }
    return result;
  }
  [[nodiscard]] std::vector<std::string> errors() const { return at(engine::LogLevel::Error); }
  [[nodiscard]] std::vector<std::string> warnings() const { return at(engine::LogLevel::Warning); }
  [[nodiscard]] std::size_t count() const { return lines_.size(); }
  void clear() { lines_.clear(); }

 private:
  engine::log::Sink previous_;
  std::vector<std::pair<engine::LogLevel, std::string>> lines_;
};

inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs `body` as a user that file permissions apply to. Root ignores them, so as root the body
// runs in a forked child that hands `dir` to the unprivileged user 65534 and drops to it; the
// child's failures are printed there and fail the test here. Returns false, running nothing,
// when not even that is possible (the caller skips).
inline bool runUnprivileged(const std::filesystem::path& dir, const std::function<void()>& body) {
  if (geteuid() != 0) {
    body();
    return true;
  }
  constexpr uid_t kNobody = 65534;
  constexpr int kCannotDrop = 77;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    bool owned = ::chown(dir.c_str(), kNobody, kNobody) == 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
      owned = owned && ::lchown(e.path().c_str(), kNobody, kNobody) == 0;
    if (!owned || setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 || geteuid() == 0)
      _exit(kCannotDrop);
    body();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged run failed (status " << status << ")";
  return true;
}

}  // namespace prefs_test
