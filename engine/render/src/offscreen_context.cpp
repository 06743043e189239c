/*
 * Makes a current GL context without a visible window. create() tries EGL's surfaceless platform
 * and then SDL's offscreen driver, and the first to succeed is wrapped in an object that owns the
 * context. Each helper returns with its context already current on the calling thread, or cleans
 * up what it made and returns null with a message. Destroying the returned object ends the
 * context, so GL objects living in it should be released before that.
 */
#include "engine/render/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

namespace engine {
namespace {

class EglContext : public OffscreenContext {
 public:
  // Takes ownership of a context that createEgl() has already made current.
  EglContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
  // The display is shared by every context of the process, so it stays initialised.
  ~EglContext() override {
    // EGL puts off destroying a context while it is current, so it is detached first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
  const char* backend() const override { return "EGL surfaceless"; }

 private:
  EGLDisplay display_;
  EGLContext context_;
};

std::unique_ptr<OffscreenContext> createEgl(GlFlavor flavor, std::string& error) {
  // The platform display call is an extension, so it is looked up at run time instead of linked.
  const auto getDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  // The comma expression sets the message and then yields the null result; the other early exits
  // here work the same way.
  if (!getDisplay) return error = "EGL has no platform displays", nullptr;
  EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    return error = "no surfaceless EGL display", nullptr;
  const bool es = flavor == GlFlavor::Es30;
  // The bound API decides which kind of context eglCreateContext makes, so this must come before
  // it.
  if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) return error = "EGL cannot bind the GL API", nullptr;
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                               3,
                               EGL_CONTEXT_MINOR_VERSION,
                               es ? 0 : 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
  // The profile mask applies to desktop GL only, so ES gets a list without it.
  const EGLint esAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  // Mesa makes contexts without a config; drawing goes to framebuffer objects anyway.
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, es ? esAttributes : attributes);
  if (context == EGL_NO_CONTEXT)
    return error = es ? "EGL cannot make a GLES 3.0 context" : "EGL cannot make a GL 3.3 context", nullptr;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    // No EglContext owns the context yet, so it has to be destroyed by hand on this path.
    eglDestroyContext(display, context);
    return error = "EGL cannot make a context current without a surface", nullptr;
  }
  return std::make_unique<EglContext>(display, context);
}

class SdlContext : public OffscreenContext {
 public:
  SdlContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
  // Teardown reverses creation: the context goes before its window, and the video subsystem last.
  // Quitting the subsystem balances the SDL_InitSubSystem call in createSdl().
  ~SdlContext() override {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  const char* backend() const override { return "SDL offscreen"; }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
};

std::unique_ptr<OffscreenContext> createSdl(GlFlavor flavor, std::string& error) {
  // The driver is picked when video starts, so the hint must come first. Override priority makes
  // it win over an SDL_VIDEODRIVER environment variable.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return error = std::string("SDL offscreen: ") + SDL_GetError(), nullptr;
  const bool es = flavor == GlFlavor::Es30;
  // SDL reads these attributes when it creates the window and context, so they are set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  // SDL ties a context to a window, so a small hidden one is made just to carry it.
  SDL_Window* window = SDL_CreateWindow("offscreen", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    // The message is copied before the cleanup calls below, which could replace SDL's last error.
    error = std::string("SDL offscreen: ") + SDL_GetError();
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<SdlContext>(window, context);
}

}  // namespace

GlFlavor buildGlFlavor() {
#ifdef BM_GLES
  return GlFlavor::Es30;
#else
  return GlFlavor::Core33;
#endif
}

// Each attempt writes to its own string, so error stays untouched when SDL succeeds after EGL
// failed. When both fail the two reasons are joined, as in "no surfaceless EGL display; SDL
// offscreen: ...".
std::unique_ptr<OffscreenContext> OffscreenContext::create(GlFlavor flavor, std::string& error) {
  std::string eglError;
  if (auto egl = createEgl(flavor, eglError)) return egl;
  std::string sdlError;
  if (auto sdl = createSdl(flavor, sdlError)) return sdl;
  error = eglError + "; " + sdlError;
  return nullptr;
}

}  // namespace engine
