#pragma once
// The three ways the game runs. Each returns the process exit code.
#include "options.h"

namespace app {

int runHeadless(const Options& options);
// A window with the renderer, real sound and the player's input.
int runWindow(const Options& options);
// Renders off-screen for --seconds and writes a PNG to --screenshot.
int runScreenshot(const Options& options);

}  // namespace app
