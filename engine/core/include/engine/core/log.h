#pragma once
// The engine's three-level log: plain text lines to a sink (stderr by default).
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace log {

using Sink = std::function<void(LogLevel, std::string_view)>;

void info(std::string_view message);
void warning(std::string_view message);
void error(std::string_view message);

// Replaces the sink; returns the previous one. An empty sink restores stderr.
Sink setSink(Sink sink);
// Messages below this level are dropped (the headless runner keeps info quiet).
void setMinimumLevel(LogLevel level);

}  // namespace log
}  // namespace engine
