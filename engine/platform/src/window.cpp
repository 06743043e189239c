/*
 * Opens an SDL window with a GL context and turns SDL's events into the engine's own. Opening sets
 * up the video subsystem, window and context in that order, then installs the platform services;
 * the destructor detaches the services before it takes the rest down. Mouse positions arrive in
 * screen points from the top left and touches as fractions of the window, and both become pixels
 * from the bottom left. The cached pixel and point sizes drive that conversion, so they are
 * refreshed whenever the window changes size or display.
 */
#include "engine/platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "desktop_services.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// A variable that is set but empty counts as unset.
bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// SDL numbers buttons 1 left, 2 middle, 3 right; the engine 0 left, 1 right, 2 middle.
int engineButton(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      // Extra buttons, such as the side ones, have no engine number; pollEvents drops events that
      // get -1.
      return -1;
  }
}

// SDL reads these attributes when it creates a window or context, so this must run before either.
void requestContext(bool es) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
}

}  // namespace

// Keeps the SDL types out of the public header.
struct Window::Parts {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  DesktopServices services;
  std::map<long long, int> fingers;  // SDL finger ids to the engine's small touch ids
};

Window::Window() : parts_(std::make_unique<Parts>()) {}

std::string Window::whyNoDisplay() {
// Android is Linux too, but its window comes from the activity, never from a display server.
#if defined(__linux__) && !defined(__ANDROID__)
  if (isSet("SDL_VIDEODRIVER") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")) return {};
  return "there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
#else
  return {};
#endif
}

std::unique_ptr<Window> Window::open(const WindowSettings& settings, std::string& error) {
  if (const std::string why = whyNoDisplay(); !why.empty()) return error = why, nullptr;
  // Touches reach the engine as touches only; it makes them the primary button itself.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The reverse direction is off as well, so a mouse click does not also arrive as a finger.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return error = std::string("cannot open a window: ") + SDL_GetError(), nullptr;
  std::unique_ptr<Window> w(new Window());
#ifdef BM_GLES
  constexpr bool esOnly = true;
#else
  constexpr bool esOnly = false;
#endif
  requestContext(esOnly);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->parts_->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       settings.width, settings.height, flags);
  if (!w->parts_->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    // The destructor shuts video down only if there is a window, so this path has to balance
    // SDL_InitSubSystem itself.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  w->parts_->context = SDL_GL_CreateContext(w->parts_->window);
  // Second try with ES 3.0 on the same window; an ES-only build has already asked for that.
  if (!w->parts_->context && !esOnly) {
    requestContext(true);
    w->parts_->context = SDL_GL_CreateContext(w->parts_->window);
  }
  if (!w->parts_->context) {
    error = std::string("no OpenGL 3.3 or OpenGL ES 3.0 context: ") + SDL_GetError();
    // Dropping `w` runs the destructor, which destroys the window and shuts video down, so nothing
    // is undone here.
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->parts_->window, w->parts_->context);
  w->updatePixelSize();
  // Installed last, since this at once applies the remembered cursor and keep-awake setting, which
  // need the video subsystem.
  Platform::setServices(&w->parts_->services);
  return w;
}

Window::~Window() {
  Platform::setServices(nullptr);
  if (parts_->context) SDL_GL_DeleteContext(parts_->context);
  if (parts_->window) {
    SDL_DestroyWindow(parts_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

// The two sizes differ on high-DPI screens, and toPixels needs both from the same moment.
void Window::updatePixelSize() {
  SDL_GL_GetDrawableSize(parts_->window, &pixelWidth_, &pixelHeight_);
  SDL_GetWindowSize(parts_->window, &pointWidth_, &pointHeight_);
}

// With 1280x720 points shown on 2560x1440 pixels, the point (100, 0) becomes (200, 1439), the top
// row, and y = 719 becomes 1. A point size of zero, as before the first update, gives a scale of 1
// instead of a division by zero.
Vec2 Window::toPixels(float x, float y) const {
  const float sx = pointWidth_ > 0 ? static_cast<float>(pixelWidth_) / static_cast<float>(pointWidth_) : 1;
  const float sy = pointHeight_ > 0 ? static_cast<float>(pixelHeight_) / static_cast<float>(pointHeight_) : 1;
  return {x * sx, static_cast<float>(pixelHeight_ - 1) - y * sy};
}

// Gives a known finger its id, and a new one the lowest id not in use. With 0 and 1 held, lifting
// 0 frees it, and the next finger gets 0 while the other stays 1.
int Window::touchId(long long finger) {
  auto& fingers = parts_->fingers;
  if (auto it = fingers.find(finger); it != fingers.end()) return it->second;
  int id = 0;
  while (std::any_of(fingers.begin(), fingers.end(), [&](const auto& f) { return f.second == id; })) ++id;
  fingers.emplace(finger, id);
  return id;
}

void Window::releaseTouchId(long long finger) { parts_->fingers.erase(finger); }

// Appends to `out` without clearing it, so a move can also replace one left at the end by an
// earlier call. A press between two moves keeps both, and with them the path of a drag.
void Window::pollEvents(std::vector<InputEvent>& out) {
  SDL_Event e;
  auto add = [&](InputEvent event) {
    // Only the last of several moves in a row matters to the frame.
    if (event.kind == InputEvent::Kind::Move && !out.empty() && out.back().kind == InputEvent::Kind::Move)
      out.back() = std::move(event);
    else
      out.push_back(std::move(event));
  };
  while (SDL_PollEvent(&e)) {
    InputEvent event;
    switch (e.type) {
      case SDL_QUIT:
        closeRequested_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
          updatePixelSize();
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        event.kind = InputEvent::Kind::Move;
        event.position = toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        add(event);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || engineButton(e.button.button) < 0) break;
        event.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::Press : InputEvent::Kind::Release;
        event.button = engineButton(e.button.button);
        event.position = toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        add(event);
        break;
      case SDL_MOUSEWHEEL:
        event.kind = InputEvent::Kind::Scroll;
        // With a flipped ("natural") wheel SDL reports the opposite sign; undoing it makes -1 read
        // as 1, so positive keeps its one meaning.
        event.scroll = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
        add(event);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // A held key repeats its down event; only the first is passed on, so holding is one press.
        if (e.key.repeat) break;
        const char* name = SDL_GetKeyName(e.key.keysym.sym);
        if (!name || !*name) break;
        event.kind = InputEvent::Kind::Key;
        event.key = normalizeKeyName(name);
        event.down = e.type == SDL_KEYDOWN;
        add(event);
        break;
      }
      case SDL_TEXTINPUT:
        event.kind = InputEvent::Kind::Text;
        // Text comes separately from key events, so one keystroke can produce both a Key and a
        // Text event.
        event.text = e.text.text;
        add(event);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        event.kind = InputEvent::Kind::Touch;
        event.touchId = touchId(static_cast<long long>(e.tfinger.fingerId));
        event.phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                      : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                               : TouchPhase::Moved;
        // Finger positions run from 0 to 1 from the top: at a height of 1440 pixels, y = 0.25
        // becomes 1080.
        event.position = {e.tfinger.x * static_cast<float>(pixelWidth_),
                          (1 - e.tfinger.y) * static_cast<float>(pixelHeight_)};
        // Released only after the event has taken its id, so the Ended event names the same touch
        // as its Began.
        if (e.type == SDL_FINGERUP) releaseTouchId(static_cast<long long>(e.tfinger.fingerId));
        add(event);
        break;
      default:
        break;
    }
  }
}

void Window::setFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(parts_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    log::warning(std::string("fullscreen: ") + SDL_GetError());
  // Runs even if the switch failed, as it just reads back the sizes the window has now.
  updatePixelSize();
}

bool Window::fullscreen() const { return (SDL_GetWindowFlags(parts_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::setVSync(int count) {
  // Only counts above 1 have something to fall back to; if 0, 1 or a negative count is refused,
  // the driver's setting stays as it was.
  if (SDL_GL_SetSwapInterval(count) != 0 && count > 1) SDL_GL_SetSwapInterval(1);
}

void Window::present() { SDL_GL_SwapWindow(parts_->window); }

}  // namespace engine
