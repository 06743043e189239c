// The window mode: the player's input, real frame time, the renderer on screen, real sound.
//
// --record FILE writes an input script that the headless mode replays to the same result: every
// input event as the script action it is (stamped with the elapsed time of the frame it went
// into), and before each frame a {"t": ..., "frame": seconds} line with the frame's duration, so
// that the replay steps the same durations instead of a fixed --dt. Times are written with full
// precision, so the replay adds up exactly the same elapsed times. The window keeps its size while
// recording, because positions are pixels of the recorded screen: replay with --screen WxH as
// printed at the end, the same --scene, --seed and --set, and no --dt.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_system.h"
#include "engine/ui/text_input.h"
#include "runners.h"
#include "session.h"

namespace app {
namespace {

// Longer frames (a pause in the debugger, a stalled disk) are played as this long.
constexpr double kLongestFrame = 0.1;
constexpr double kShortestFrame = 0.0005;
// The first frame has no frame before it to measure from.
constexpr double kFirstFrame = 1.0 / 60;
// Switches between the window and the whole screen (not while recording: the screen size must
// stay); the game sees the key too.
constexpr const char* kFullscreenKey = "f11";

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string pointText(engine::Vec2 p) { return "[" + number(p.x) + "," + number(p.y) + "]"; }

const char* phaseName(engine::TouchPhase phase) {
  switch (phase) {
    case engine::TouchPhase::Began:
      return "began";
    case engine::TouchPhase::Moved:
      return "moved";
    case engine::TouchPhase::Stationary:
      return "stationary";
    case engine::TouchPhase::Ended:
      return "ended";
    case engine::TouchPhase::Canceled:
      return "canceled";
  }
  return "canceled";
}

class InputRecorder {
 public:
  bool open(const std::string& path) {
    out_.open(path, std::ios::trunc);
    return static_cast<bool>(out_);
  }
  bool active() const { return out_.is_open(); }

  void event(const engine::InputEvent& e, double t) {
    if (!active()) return;
    const std::string at = "{\"t\":" + number(t) + ",";
    switch (e.kind) {
      case engine::InputEvent::Kind::Press:
      case engine::InputEvent::Kind::Release:
        out_ << at << (e.kind == engine::InputEvent::Kind::Press ? "\"press\":" : "\"release\":")
             << pointText(e.position) << ",\"button\":" << e.button << "}\n";
        break;
      case engine::InputEvent::Kind::Move:
        out_ << at << "\"move\":" << pointText(e.position) << "}\n";
        break;
      case engine::InputEvent::Kind::Key:
        out_ << at << "\"key\":" << quoted(e.key) << ",\"down\":" << (e.down ? "true" : "false") << "}\n";
        break;
      case engine::InputEvent::Kind::Touch:
        out_ << at << "\"touch\":" << pointText(e.position) << ",\"id\":" << e.touchId << ",\"phase\":\""
             << phaseName(e.phase) << "\"}\n";
        break;
      case engine::InputEvent::Kind::Scroll:
      case engine::InputEvent::Kind::Text:
        unrecorded_ = true;
        break;
    }
  }
  void frame(double t, double seconds) {
    if (active()) out_ << "{\"t\":" << number(t) << ",\"frame\":" << number(seconds) << "}\n";
  }
  // The script format has no wheel or typing actions yet.
  bool missedSomething() const { return unrecorded_; }

 private:
  std::ofstream out_;
  bool unrecorded_ = false;
};

}  // namespace

int runWindow(const Options& options) {
  const char* modes = "run with --headless --seconds S, or --screenshot PATH --scene NAME --seconds S";
  if (const std::string why = engine::Window::whyNoDisplay(); !why.empty()) {
    std::cerr << "battlements: " << why << "; " << modes << "\n";
    return 1;
  }
  InputRecorder recorder;
  if (!options.recordFile.empty() && !recorder.open(options.recordFile)) {
    std::cerr << "battlements: cannot write the recording '" << options.recordFile << "'\n";
    return 2;
  }
  engine::WindowSettings settings;
  settings.width = options.screenWidth;
  settings.height = options.screenHeight;
  settings.fullscreen = options.fullscreen;
  settings.resizable = !recorder.active();
  std::string error;
  const auto window = engine::Window::open(settings, error);
  if (!window) {
    std::cerr << "battlements: " << error << "; " << modes << "\n";
    return 1;
  }
  Session session(options, false);
  engine::Engine& engine = session.engine();
  engine.setScreenSize(window->pixelWidth(), window->pixelHeight());
  const auto renderer = engine::RenderSystem::create(engine::RenderSystem::Output::Window, error);
  if (!renderer) {
    std::cerr << "battlements: the renderer cannot start: " << error << "\n";
    return 1;
  }
  session.addSystem(renderer.get());
  if (!session.loadInitialScene()) return 2;

  using Clock = std::chrono::steady_clock;
  std::vector<engine::InputEvent> events;
  unsigned quality = 0;
  double elapsed = 0;
  long frames = 0;
  Clock::time_point last;
  while (!window->closeRequested() && !engine::Platform::quitRequested()) {
    if (options.frames && frames >= *options.frames) break;
    if (options.seconds && elapsed >= *options.seconds) break;
    events.clear();
    window->pollEvents(events);
    if (window->pixelWidth() != engine.screenWidth() || window->pixelHeight() != engine.screenHeight())
      engine.setScreenSize(window->pixelWidth(), window->pixelHeight());
    for (const engine::InputEvent& e : events) {
      if (e.kind == engine::InputEvent::Kind::Text)
        engine::ui::typeText(e.text);
      else
        engine::applyInputEvent(e, session.input());
      if (e.kind == engine::InputEvent::Kind::Key && e.down && e.key == kFullscreenKey && !recorder.active())
        window->setFullscreen(!window->fullscreen());
      recorder.event(e, elapsed);
    }
    if (quality != engine::QualitySettings::revision()) {
      quality = engine::QualitySettings::revision();
      window->setVSync(engine::QualitySettings::vSyncCount());
    }
    const auto now = Clock::now();
    const double measured = frames == 0 ? kFirstFrame : std::chrono::duration<double>(now - last).count();
    const double dt = std::clamp(measured, kShortestFrame, kLongestFrame);
    last = now;
    recorder.frame(elapsed, dt);
    session.step(dt);
    window->present();
    elapsed += dt;
    ++frames;
  }

  if (recorder.active()) {
    std::cerr << "battlements: recorded " << frames << " frames at " << engine.screenWidth() << "x"
              << engine.screenHeight() << "; replay with --headless --input " << options.recordFile << " --screen "
              << engine.screenWidth() << "x" << engine.screenHeight() << " --frames " << frames
              << (options.scene.empty() ? "" : " --scene " + options.scene) << " --seed " << options.seed << "\n";
    if (recorder.missedSomething())
      std::cerr << "battlements: the mouse wheel and typed text are not in the recording\n";
  }
  return 0;
}

}  // namespace app
