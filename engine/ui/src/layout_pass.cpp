#include "layout_pass.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_set>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/canvas.h"
#include "engine/ui/list_layout.h"
#include "engine/ui/rect_layout.h"

namespace engine::ui {
namespace {
Mat4 localMatrix(const Object& o) {
  return glm::translate(Mat4(1), o.localPosition()) * glm::mat4_cast(o.localRotation()) *
         glm::scale(Mat4(1), o.localScale());
}

bool underCanvas(const Object& o) {
  for (const Object* p = o.parent(); p; p = p->parent())
    if (p->get<Canvas>()) return true;
  return false;
}

Graphic* firstEnabledGraphic(const Object& o) {
  for (const auto& c : o.components()) {
    if (c->isRemoved() || !c->enabled()) continue;
    if (auto* g = engine::detail::componentAs<Graphic>(c.get())) return g;
  }
  return nullptr;
}

void warnMissingLayout(const Object& o) {
  // Once per object, not once per frame; serials are unique within one world.
  static const World* seenIn = nullptr;
  static std::unordered_set<uint64_t> warned;
  if (seenIn != &o.world()) warned.clear();
  seenIn = &o.world();
  if (warned.insert(o.serial()).second)
    log::warning("'" + o.name() + "' is under a canvas but has no RectLayout; it and its children are left out");
}

float groupAlpha(float alpha) { return std::isnan(alpha) ? 0.0f : clampf(alpha, 0, 1); }

void cornersOf(const Mat4& toWorld, const Rect& r, Vec3 (&out)[4]) {
  const Vec2 lo = r.min(), hi = r.max();
  const Vec2 points[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  for (int i = 0; i < 4; ++i) out[i] = Vec3(toWorld * Vec4(points[i], 0, 1));
}
}  // namespace

size_t LayoutPass::beginLayer(bool overlay, float depth, int sortOrder) {
  if (layersUsed_ == layers_.size()) layers_.emplace_back();
  Layer& layer = layers_[layersUsed_];
  layer.overlay = overlay;
  layer.depth = depth;
  layer.sortOrder = sortOrder;
  layer.sequence = static_cast<uint32_t>(layersUsed_);
  layer.elements.clear();
  return layersUsed_++;
}

void LayoutPass::run(World& world, Vec2 screenSize) {
  layersUsed_ = 0;
  const Camera* camera = nullptr;
  bool cameraLooked = false;
  world.findAllComponents(canvases_);
  for (Canvas* canvas : canvases_) {
    if (!canvas->enabled() || underCanvas(canvas->object())) continue;
    float depth = 0;
    if (canvas->renderMode == RenderMode::WorldSpace) {
      if (!cameraLooked) camera = Camera::main();
      cameraLooked = true;
      if (camera) depth = -distance(camera->object().position(), canvas->object().position());
    }
    layOutCanvas(*canvas, screenSize, depth);
  }

  order_.resize(layersUsed_);
  std::iota(order_.begin(), order_.end(), size_t{0});
  std::sort(order_.begin(), order_.end(), [this](size_t a, size_t b) {
    const Layer& x = layers_[a];
    const Layer& y = layers_[b];
    if (x.overlay != y.overlay) return !x.overlay;  // the screen lies over the world
    if (x.depth != y.depth) return x.depth < y.depth;
    if (x.sortOrder != y.sortOrder) return x.sortOrder < y.sortOrder;
    return x.sequence < y.sequence;
  });
  ordered_.clear();
  for (size_t i : order_) ordered_.insert(ordered_.end(), layers_[i].elements.begin(), layers_[i].elements.end());
}

void LayoutPass::layOutCanvas(Canvas& canvas, Vec2 screenSize, float depth) {
  Object& o = canvas.object();
  RectLayout* layout = o.get<RectLayout>();
  const bool overlay = canvas.renderMode == RenderMode::ScreenOverlay;
  Vec2 size = layout ? layout->sizeDelta : Vec2(0, 0);
  Vec2 pivot = layout ? layout->pivot : Vec2(0.5f, 0.5f);
  if (overlay) {
    // The canvas object spans the screen around its centre; its own space is canvas units.
    const float scale = canvas.scaleFactorFor(screenSize);
    size = screenSize / scale;
    pivot = {0.5f, 0.5f};
    o.setPosition({screenSize.x * 0.5f, screenSize.y * 0.5f, 0});
    o.setRotation(identityRotation());
    const Vec3 parentScale = o.parent() ? o.parent()->lossyScale() : Vec3(1);
    auto per = [](float s, float p) { return p != 0 ? s / p : s; };
    o.setLocalScale({per(scale, parentScale.x), per(scale, parentScale.y), per(1, parentScale.z)});
  }
  if (layout) {
    layout->pivot = pivot;
    layout->placeAsCanvas(size);
  }
  const Rect rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  visit(o, o.localToWorld(), rect, {}, beginLayer(overlay, depth, canvas.sortOrder));
}

void LayoutPass::visit(Object& o, const Mat4& toWorld, const Rect& rect, Inherited inherited, size_t layer) {
  if (const AlphaGroup* group = o.get<AlphaGroup>(); group && group->enabled()) {
    inherited.alpha *= groupAlpha(group->alpha);
    inherited.blocksRaycasts = inherited.blocksRaycasts && group->blocksRaycasts;
  }
  const bool overlay = layers_[layer].overlay;
  const float depth = layers_[layer].depth;

  LaidOutElement e;
  e.object = &o;
  e.graphic = firstEnabledGraphic(o);
  e.toWorld = toWorld;
  e.localRect = rect;
  e.alpha = inherited.alpha;
  e.blocksRaycasts = inherited.blocksRaycasts;
  e.worldSpace = !overlay;
  Vec3 corners[4];
  cornersOf(toWorld, rect, corners);
  for (int i = 0; i < 4; ++i) e.screenCorners[i] = {corners[i].x, corners[i].y};
  if (RectLayout* own = o.get<RectLayout>()) own->setCorners(corners, !overlay);
  layers_[layer].elements.push_back(e);

  const ListLayout* list = o.get<ListLayout>();
  if (list && !list->enabled()) list = nullptr;
  if (list) list->arrange(rect);
  for (Object* child : o.children()) {
    if (child->isRemoved() || !child->shownSelf()) continue;
    RectLayout* layout = child->get<RectLayout>();
    if (!layout) {
      warnMissingLayout(*child);
      continue;
    }
    if (!list) layout->place(rect);
    size_t childLayer = layer;
    if (const Canvas* nested = child->get<Canvas>()) {
      if (!nested->enabled()) continue;  // a switched-off canvas draws nothing, as at the root
      childLayer = beginLayer(overlay, depth, nested->sortOrder);
    }
    visit(*child, toWorld * localMatrix(*child), layout->localRect(), inherited, childLayer);
  }
}

}  // namespace engine::ui
