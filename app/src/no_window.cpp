#include <iostream>

#include "runners.h"

namespace app {

// A build without the renderer still runs the game, headless, so the run command always works.
int runWindow(const Options& options) {
  std::cerr << "battlements: this build has no window yet; running headless for 5 seconds (see --help)\n";
  Options headless = options;
  headless.mode = Options::Mode::Headless;
  if (!headless.frames && !headless.seconds) headless.seconds = 5;
  return runHeadless(headless);
}

int runScreenshot(const Options&) {
  std::cerr << "battlements: this build cannot render screenshots; run with --headless (see --help)\n";
  return 2;
}

}  // namespace app
