#pragma once
// A GL context with no window, for screenshots, tests and benchmarks on machines without a
// display: EGL surfaceless first, then SDL's offscreen video driver. Drawing goes to the render
// system's own framebuffer.
#include <memory>
#include <string>

namespace engine {

enum class GlFlavor { Core33, Es30 };

// The GL this build draws with: OpenGL ES 3.0 in a GLES build (as on phones), else 3.3 core.
GlFlavor buildGlFlavor();

class OffscreenContext {
 public:
  // Null with `error` set when neither way gives a context.
  static std::unique_ptr<OffscreenContext> create(GlFlavor flavor, std::string& error);
  virtual ~OffscreenContext() = default;
  // "EGL surfaceless" or "SDL offscreen".
  virtual const char* backend() const = 0;
};

}  // namespace engine
