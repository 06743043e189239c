/*
 * Filters messages by level and passes them to a replaceable sink, or to stderr while none is set.
 * One mutex guards the sink, the minimum level and the output, so messages from several threads do
 * not mix.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace engine::log {
namespace {

Sink& currentSink() {
  static Sink sink;
  return sink;
}

LogLevel& minimumLevel() {
  static LogLevel level = LogLevel::Info;
  return level;
}

// The embedded room server logs from its own thread.
std::mutex& logMutex() {
  static std::mutex m;
  return m;
}

void write(LogLevel level, std::string_view message) {
  // The lock is held while the sink runs, so a sink must not log or call setSink: the mutex is not
  // recursive.
  std::lock_guard<std::mutex> lock(logMutex());
  if (level < minimumLevel()) return;
  if (currentSink()) {
    currentSink()(level, message);
    return;
  }
  const char* prefix = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
  // The length is passed along because a string_view need not end in a null character.
  std::fprintf(stderr, "[%s] %.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

}  // namespace

void info(std::string_view message) { write(LogLevel::Info, message); }
void warning(std::string_view message) { write(LogLevel::Warning, message); }
void error(std::string_view message) { write(LogLevel::Error, message); }

// Returns the former sink so that the caller can restore it; an empty sink brings back the stderr
// output.
Sink setSink(Sink sink) {
  std::lock_guard<std::mutex> lock(logMutex());
  Sink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

void setMinimumLevel(LogLevel level) {
  std::lock_guard<std::mutex> lock(logMutex());
  minimumLevel() = level;
}

}  // namespace engine::log
