#pragma once
// Input scripts: JSON lines, each with "t" (elapsed seconds) and one action. They drive headless
// runs and replay what a player did in the window.
#include <string>
#include <vector>

#include "engine/core/value.h"

namespace app {

struct ScriptAction {
  enum class Kind { Press, Release, Move, Key, Touch, TapWorld, DragWorld, Call, Text, FrameTime, Spawn };
  Kind kind;
  double t = 0;
  engine::Value data;  // the line as read
  int line = 0;
};

// The most units one spawn line may place.
inline constexpr long kMaxSpawnCount = 100000;
// The longest a scripted world drag may take.
inline constexpr double kMaxDragSeconds = 60;

// False with `error` ("FILE:LINE: ...") at the first bad line.
bool readInputScript(const std::string& path, std::vector<ScriptAction>& out, std::string& error);
bool parseScriptLine(const std::string& text, int line, ScriptAction& out, std::string& error);

}  // namespace app
