#pragma once
// Small fixtures for the preference store tests: a scratch directory and a log recorder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

}  // namespace prefs_test
