// The screenshot mode: the headless frame loop (scene, --set, --input, frame durations) with the
// renderer drawing off-screen, then the last frame written as a PNG. Needs no display.
#include <filesystem>
#include <iostream>

#include "engine/core/log.h"
#include "engine/render/image.h"
#include "engine/render/offscreen_context.h"
#include "engine/render/render_system.h"
#include "runners.h"
#include "scripted_run.h"
#include "session.h"

namespace app {
namespace {

// A bare file name has an empty parent and means the current folder, so it passes. Only the
// folder's existence is tested; a failed write still shows up in savePng().
bool writableDestination(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() || std::filesystem::is_directory(parent);
}

}  // namespace

int runScreenshot(const Options& options) {
  // Tested first, so that a mistyped folder is reported at once and not after the whole run has
  // been rendered.
  if (!writableDestination(options.screenshotPath)) {
    std::cerr << "battlements: cannot write the screenshot '" << options.screenshotPath << "': no such folder\n";
    return 2;
  }
  ScriptedRun scripted(options);
  std::string error;
  if (!scripted.prepare(error)) {
    std::cerr << "battlements: " << error << "\n";
    return 2;
  }
  // Has to outlive the renderer, which draws through it. Being declared earlier, it is destroyed
  // after both the session and the renderer. From here, failures of the drawing side return 1,
  // while bad input returns 2.
  const auto context = engine::OffscreenContext::create(engine::buildGlFlavor(), error);
  if (!context) {
    std::cerr << "battlements: cannot render off-screen: " << error << "\n";
    return 1;
  }
  engine::log::info(std::string("drawing off-screen through ") + context->backend());
  Session session(options, true);
  const auto renderer = engine::RenderSystem::create(engine::RenderSystem::Output::Offscreen, error);
  if (!renderer) {
    std::cerr << "battlements: the renderer cannot start: " << error << "\n";
    return 1;
  }
  // Joined before the scene loads, so the renderer is already part of the session when the first
  // objects appear.
  session.addSystem(renderer.get());
  if (!session.loadInitialScene()) return 2;

  if (!scripted.run(session, error)) {
    std::cerr << "battlements: " << error << "\n";
    return 2;
  }

  // Read after run() has returned, while the context and the renderer still exist, so the image
  // shows the last frame drawn.
  const engine::Image image = renderer->readScreen();
  if (!engine::savePng(options.screenshotPath, image, error)) {
    std::cerr << "battlements: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace app
