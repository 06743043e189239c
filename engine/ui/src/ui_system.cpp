/*
 * Turns the laid-out elements into a draw list in the render phase. build runs the layout pass,
 * walks its elements bottom to top, works out mapping, colour and opacity, and lets each graphic
 * add its own items.
 */
#include "engine/ui/ui_system.h"

#include <optional>

#include <glm/geometric.hpp>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/outline.h"
#include "layout_pass.h"

namespace engine::ui {
namespace {
Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Canvas units to pixels at this element, from how long its rectangle's sides come out on screen.
float pixelsPerUnit(const ScreenMapping& mapping, const Rect& local) {
  Vec2 c[4];
  if (!mapping.corners(local, c)) return 0;
  // A rectangle 50 units high whose side comes out 75 pixels long gives 1.5. The width serves only
  // when there is no height.
  if (local.height > 0) return glm::length(c[3] - c[0]) / local.height;
  if (local.width > 0) return glm::length(c[1] - c[0]) / local.width;
  return 0;
}

Rect shifted(const Rect& r, Vec2 by) { return {r.x + by.x, r.y + by.y, r.width, r.height}; }
}  // namespace

UiSystem::UiSystem() : layout_(std::make_unique<LayoutPass>()) {}

UiSystem::~UiSystem() = default;

UiSystem* UiSystem::current() {
  Engine* e = Engine::currentOrNull();
  return e ? e->system<UiSystem>() : nullptr;
}

size_t UiSystem::canvasesLaidOut() const { return layout_->canvasesLaidOut(); }

void UiSystem::runPhase(FramePhase phase, Engine& engine) {
  if (phase == FramePhase::Render) build(engine);
}

void UiSystem::build(Engine& engine) {
  const Vec2 screen{static_cast<float>(engine.screenWidth()), static_cast<float>(engine.screenHeight())};
  layout_->run(engine.world(), screen);
  list_.begin(engine.clock().frameCount, screen);
  std::optional<ScreenProjection> camera;
  bool cameraLooked = false;
  for (const LaidOutElement* laidOut : layout_->elements()) {
    const LaidOutElement& e = *laidOut;
    const Graphic* graphic = e.graphic;
    if (!graphic) continue;
    // The camera is looked up at the first world graphic and at most once per build, even when
    // there is none.
    if (e.worldSpace && !cameraLooked) {
      if (const Camera* main = Camera::main()) camera.emplace(*main);
      cameraLooked = true;
    }
    if (e.worldSpace && !camera) continue;  // no main camera: world canvases have nowhere to appear
    // The test above has made sure that camera holds a value for world elements.
    const ScreenMapping mapping(e.toWorld, e.worldSpace ? &*camera : nullptr);
    const float ppu = pixelsPerUnit(mapping, e.localRect);

    Color color = graphic->color;
    if (const Button* button = e.button; button && button->enabled())
      color = times(color, button->stateColor());
    color.a *= e.alpha;
    // Leaving here also skips the outline, whose opacity would be zero too.
    if (color.a <= 0) continue;

    if (const Outline* outline = e.outline; outline && outline->enabled()) {
      Color rim = outline->color;
      // The rim fades with its graphic: 0.5 on a graphic at 0.4 gives 0.2.
      rim.a *= color.a;
      const Vec2 d = outline->distance;
      // Four copies, one towards each diagonal, go in before the graphic so that they lie beneath
      // it.
      for (const Vec2 by : {Vec2(d.x, d.y), Vec2(d.x, -d.y), Vec2(-d.x, d.y), Vec2(-d.x, -d.y)})
        graphic->draw(list_, {mapping, shifted(e.localRect, by), rim, ppu, true});
    }
    graphic->draw(list_, {mapping, e.localRect, color, ppu, false});
  }
  list_.beginImmediate();
}

}  // namespace engine::ui
