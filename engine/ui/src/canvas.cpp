/*
 * Works out how many screen pixels one canvas unit covers, and from that the canvas size in its
 * own units. Bad settings are reported once at creation but not repaired; the scale calculation
 * falls back to 1 for them each time.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "layout_pass.h"

namespace engine::ui {
namespace {
// Without a running engine a 1280 by 720 screen is assumed, so sizes can still be computed.
Vec2 currentScreen() {
  const Engine* e = Engine::currentOrNull();
  return e ? Vec2(static_cast<float>(e->screenWidth()), static_cast<float>(e->screenHeight())) : Vec2(1280, 720);
}
}  // namespace

Canvas::Canvas() : layout_(std::make_unique<CanvasLayout>()) {}

Canvas::~Canvas() = default;

void Canvas::describe(Fields<Canvas>& f) {
  f.field("renderMode", &Canvas::renderMode)
      .field("sortOrder", &Canvas::sortOrder)
      .field("scaleWithScreen", &Canvas::scaleWithScreen)
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("constantScale", &Canvas::constantScale);
}

void Canvas::created() {
  if (renderMode != RenderMode::ScreenOverlay) return;
  // Written as a negated comparison so that NaN is reported too.
  if (scaleWithScreen && !(referenceResolution.x > 0 && referenceResolution.y > 0))
    log::error("Canvas on '" + object().name() + "': referenceResolution must be positive; using a scale of 1");
  if (!scaleWithScreen && !(constantScale > 0))
    log::error("Canvas on '" + object().name() + "': constantScale must be positive; using 1");
}

float Canvas::scaleFactorFor(Vec2 screen) const {
  if (renderMode == RenderMode::WorldSpace) return 1;
  if (!scaleWithScreen) return constantScale > 0 ? constantScale : 1;
  if (!(referenceResolution.x > 0 && referenceResolution.y > 0)) return 1;
  // Blending the two ratios in log space keeps the scale fair when the aspect differs from the reference.
  const float byWidth = std::log2(screen.x / referenceResolution.x);
  const float byHeight = std::log2(screen.y / referenceResolution.y);
  // With reference 1920x1080, screen 3840x1080 and a match of 0.5, the logarithms are 1 and 0, the
  // blend is 0.5 and the scale about 1.41.
  return std::exp2(byWidth + (byHeight - byWidth) * clampf(matchWidthOrHeight, 0, 1));
}

float Canvas::scaleFactor() const { return scaleFactorFor(currentScreen()); }

Vec2 Canvas::size() const { return currentScreen() / scaleFactor(); }

}  // namespace engine::ui
