/*
 * Lays out the shown root canvases and yields one bottom-to-top list of elements for drawing and
 * ray casts. LayoutPass::run asks each canvas's record whether its last layout still holds. If so,
 * the elements are only carried to the canvas's present place; otherwise layOutCanvas empties the
 * record and visit walks the object tree, filling layers, probes and placements. The inputs are
 * recorded after that walk, because the layout itself writes values that the next check reads. The
 * layers of all canvases are then sorted, and the final list points into the records rather than
 * copying from them.
 */
#include "layout_pass.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_set>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/outline.h"
#include "engine/ui/rect_layout.h"

namespace engine::ui {
namespace {
// Scale applies first, then rotation, then translation. visit multiplies this onto the parent's
// matrix and also stores it in the placement, so carry can repeat the product without reading the
// object again.
Mat4 localMatrix(const Object& o) {
  return glm::translate(Mat4(1), o.localPosition()) * glm::mat4_cast(o.localRotation()) *
         glm::scale(Mat4(1), o.localScale());
}

Mat4 parentWorld(const Object& o) { return o.parent() ? o.parent()->localToWorld() : Mat4(1); }

// Component order decides: of two enabled graphics on one object, only the earlier is found.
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
  // Another world may use the same serials, so its objects must not be looked up among the old
  // ones.
  if (seenIn != &o.world()) warned.clear();
  seenIn = &o.world();
  if (warned.insert(o.serial()).second)
    log::warning("'" + o.name() + "' is under a canvas but has no RectLayout; it and its children are left out");
}

// NaN is caught before the clamp and becomes 0, so a bad group hides its subtree instead of
// spreading NaN through the alpha product.
float groupAlpha(float alpha) { return std::isnan(alpha) ? 0.0f : clampf(alpha, 0, 1); }

// The corners go round from lower-left to lower-right, upper-right and upper-left. w is 1, so the
// matrix's translation takes part.
void cornersOf(const Mat4& toWorld, const Rect& r, Vec3 (&out)[4]) {
  const Vec2 lo = r.min(), hi = r.max();
  const Vec2 points[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  for (int i = 0; i < 4; ++i) out[i] = Vec3(toWorld * Vec4(points[i], 0, 1));
}

// Places the element's corners for drawing, ray casts and its RectLayout's screen rectangle.
void setCorners(LaidOutElement& e, RectLayout* own) {
  Vec3 corners[4];
  cornersOf(e.toWorld, e.localRect, corners);
  for (int i = 0; i < 4; ++i) e.screenCorners[i] = {corners[i].x, corners[i].y};
  // Only a canvas at the root can come without a RectLayout; visit skips children that lack one.
  if (own) own->setCorners(corners, e.worldSpace);
}
}  // namespace

// ---- CanvasLayout

std::pmr::memory_resource* layoutMemory() {
  // Never destroyed: canvases may outlive any engine or system, up to the end of the program.
  static auto* pool = new std::pmr::synchronized_pool_resource();
  return pool;
}

// layers_ keeps its entries and only the used count is reset, so beginLayer can reuse their
// element buffers. valid_ stays false until takeInputs has run, so a half-made record never passes
// stillHolds.
void CanvasLayout::clear() {
  valid_ = false;
  probes_.clear();
  components_.clear();
  placements_.clear();
  layersUsed_ = 0;
}

// Returns an index, not a reference, because layers_ may grow and move while nested canvases are
// visited. If the last layout used two layers and this one needs one, the second keeps its old
// elements, and readers must stop at layersUsed_.
size_t CanvasLayout::beginLayer(bool overlay, int sortOrder) {
  if (layersUsed_ == layers_.size()) layers_.emplace_back();
  LayoutLayer& layer = layers_[layersUsed_];
  layer.overlay = overlay;
  layer.sortOrder = sortOrder;
  layer.elements.clear();
  return layersUsed_++;
}

// childCount stays kNone until visit enters the object, which marks objects that were met but
// skipped.
uint32_t CanvasLayout::addProbe(Object& object, uint32_t parent, uint32_t childIndex) {
  Probe& p = probes_.emplace_back();
  p.object = &object;
  p.serial = object.serial();
  p.parent = parent;
  p.childIndex = childIndex;
  return static_cast<uint32_t>(probes_.size() - 1);
}

// Serves both the recording and the later check, so the two read the same fields. Fields of a
// component the object lacks keep their defaults and compare equal.
LayoutInputs CanvasLayout::readInputs(const Object& o, const Probe& p) {
  LayoutInputs in;
  // A world canvas's own placement is left out, so moving it leads to carry and not to a new
  // layout.
  if (!p.rootOfWorldCanvas) {
    in.position = o.localPosition();
    in.rotation = o.localRotation();
    in.scale = o.localScale();
  }
  in.shownSelf = o.shownSelf();
  in.removed = o.isRemoved();
  if (const RectLayout* r = p.rect) {
    in.anchorMin = r->anchorMin;
    in.anchorMax = r->anchorMax;
    in.pivot = r->pivot;
    in.anchoredPosition = r->anchoredPosition;
    in.sizeDelta = r->sizeDelta;
  }
  if (const AlphaGroup* g = p.group) {
    in.alpha = g->alpha;
    in.blocksRaycasts = g->blocksRaycasts;
  }
  if (const ListLayout* l = p.list) {
    in.direction = l->direction;
    in.spacing = l->spacing;
    in.padding = l->padding;
    in.cellSize = l->cellSize;
    in.columns = l->columns;
  }
  if (const Canvas* c = p.canvas) {
    in.renderMode = static_cast<uint8_t>(c->renderMode);
    in.sortOrder = c->sortOrder;
    in.scaleWithScreen = c->scaleWithScreen;
    in.referenceResolution = c->referenceResolution;
    in.matchWidthOrHeight = c->matchWidthOrHeight;
    in.constantScale = c->constantScale;
  }
  return in;
}

void CanvasLayout::takeInputs() {
  components_.clear();
  for (Probe& p : probes_) {
    const Object& o = *p.object;
    // Each probe owns a run of the shared list: objects with 3 and 2 components take entries 0 to
    // 2 and 3 to 4.
    p.firstComponent = static_cast<uint32_t>(components_.size());
    for (const auto& c : o.components()) components_.push_back({c.get(), c->serial(), c->enabled(), c->isRemoved()});
    p.componentCount = static_cast<uint32_t>(o.components().size());
    p.rect = o.get<RectLayout>();
    p.group = o.get<AlphaGroup>();
    p.list = o.get<ListLayout>();
    p.canvas = o.get<Canvas>();
    p.inputs = readInputs(o, p);
  }
  valid_ = true;
}

// The order of the checks matters. A probe's object is read only after its parent's child list
// still shows that pointer, and the serial then tells a new object at the same address from the
// old one. The component pointers kept in the probe are used only after the component list has
// matched.
bool CanvasLayout::stillHolds(const Canvas& canvas, Vec2 screen) const {
  const Object& root = canvas.object();
  if (!valid_ || screen != screen_ || probes_.empty() || probes_[0].object != &root || probes_[0].serial != root.serial())
    return false;
  // Probes come parents first, so each object is reached through a parent already found unchanged.
  for (const Probe& p : probes_) {
    const Object* o = p.object;
    if (p.parent != kNone) {
      const auto& siblings = probes_[p.parent].object->children();
      if (p.childIndex >= siblings.size() || siblings[p.childIndex] != o || o->serial() != p.serial) return false;
    }
    // Objects that were skipped have no child count, so changes below a hidden object do not force
    // a new layout.
    if (p.childCount != kNone && o->children().size() != p.childCount) return false;
    const auto& components = o->components();
    if (components.size() != p.componentCount) return false;
    for (uint32_t i = 0; i < p.componentCount; ++i) {
      // The recorded component pointer is only compared, never followed; the serial and flags come
      // from the live component.
      const ComponentProbe& was = components_[p.firstComponent + i];
      const Component* c = components[i].get();
      if (c != was.component || c->serial() != was.serial || c->enabled() != was.enabled || c->isRemoved() != was.removed)
        return false;
    }
    // A NaN alpha is unequal even to itself, so a canvas with one is laid out again on each run.
    if (!(readInputs(*o, p) == p.inputs)) return false;
  }
  // A screen canvas derives its local scale from its parent's, so a changed parent matrix calls
  // for a new layout. A world canvas leaves that to carry.
  return canvas.renderMode == RenderMode::WorldSpace || parentWorld(root) == parentWorld_;
}

// Placements are in visit order, parents first, so a parent's toWorld is already the new one when
// its children multiply by it. The stored local matrices are still right because stillHolds has
// just found the local placements unchanged.
void CanvasLayout::carry(const Canvas& canvas) {
  const Mat4 world = canvas.object().localToWorld();
  if (world == rootWorld_) return;
  rootWorld_ = world;
  for (const Placement& place : placements_) {
    LaidOutElement& e = layers_[place.layer].elements[place.element];
    if (place.parent == kNone) {
      e.toWorld = world;
    } else {
      const Placement& up = placements_[place.parent];
      e.toWorld = layers_[up.layer].elements[up.element].toWorld * place.local;
    }
    setCorners(e, place.rect);
  }
}

// ---- LayoutPass

bool LayoutPass::underCanvas(const Object& o) const {
  // The enabled flag plays no part in this list, so a canvas below a switched-off canvas does not
  // count as a root.
  for (const Object* p = o.parent(); p; p = p->parent())
    if (std::binary_search(canvasObjects_.begin(), canvasObjects_.end(), p, std::less<>())) return true;
  return false;
}

void LayoutPass::run(World& world, Vec2 screenSize, bool withWorldCanvases) {
  // A copy: the world's list may be reused by look-ups made while laying out.
  canvases_.clear();
  canvasObjects_.clear();
  for (Component* c : world.componentsOfExactType<Canvas>()) {
    canvases_.push_back(static_cast<Canvas*>(c));
    canvasObjects_.push_back(&c->object());
  }
  // std::less orders unrelated pointers reliably, and underCanvas must search with the same
  // comparison.
  std::sort(canvasObjects_.begin(), canvasObjects_.end(), std::less<>());

  layers_.clear();
  laidOut_ = 0;
  const Camera* camera = nullptr;
  bool cameraLooked = false;
  for (Canvas* canvas : canvases_) {
    const Object& o = canvas->object();
    if (!canvas->enabled() || !o.shown() || underCanvas(o)) continue;
    const bool overlay = canvas->renderMode == RenderMode::ScreenOverlay;
    if (!overlay && !withWorldCanvases) continue;
    CanvasLayout& record = canvas->layoutRecord();
    // Plain scans lay out everything each time, as before the records: the reference.
    if (!world.plainScans() && record.stillHolds(*canvas, screenSize)) {
      record.carry(*canvas);
    } else {
      layOutCanvas(*canvas, record, screenSize);
      ++laidOut_;
    }
    // Negated distance puts far canvases first: at 10 and 4 units the depths are -10 and -4, so
    // the nearer one is drawn later, on top. All layers of one canvas share its depth, which
    // leaves their order to sortOrder.
    float depth = 0;
    if (!overlay) {
      // The flag, not the pointer, records the look-up, so a missing camera is not searched for
      // again.
      if (!cameraLooked) camera = Camera::main();
      cameraLooked = true;
      if (camera) depth = -distance(camera->object().position(), o.position());
    }
    for (size_t i = 0; i < record.layersUsed_; ++i) {
      const LayoutLayer& layer = record.layers_[i];
      // The sequence number settles ties in the order of appending, which std::sort alone would
      // not keep.
      layers_.push_back({layer.overlay, depth, layer.sortOrder, static_cast<uint32_t>(layers_.size()), &layer});
    }
  }

  std::sort(layers_.begin(), layers_.end(), [](const LayerOrder& x, const LayerOrder& y) {
    if (x.overlay != y.overlay) return !x.overlay;  // the screen lies over the world
    if (x.depth != y.depth) return x.depth < y.depth;
    if (x.sortOrder != y.sortOrder) return x.sortOrder < y.sortOrder;
    return x.sequence < y.sequence;
  });
  // Element pointers are taken only now, when no layer will grow any more in this run.
  ordered_.clear();
  for (const LayerOrder& order : layers_)
    for (const LaidOutElement& e : order.layer->elements) ordered_.push_back(&e);
}

void LayoutPass::layOutCanvas(Canvas& canvas, CanvasLayout& record, Vec2 screenSize) {
  record.clear();
  Object& o = canvas.object();
  RectLayout* layout = o.get<RectLayout>();
  const bool overlay = canvas.renderMode == RenderMode::ScreenOverlay;
  Vec2 size = layout ? layout->sizeDelta : Vec2(0, 0);
  Vec2 pivot = layout ? layout->pivot : Vec2(0.5f, 0.5f);
  if (overlay) {
    // The canvas object spans the screen around its centre; its own space is canvas units.
    const float scale = canvas.scaleFactorFor(screenSize);
    // With a factor of 1.5, a screen 1920 pixels wide becomes 1280 canvas units, and the object's
    // scale turns them back into pixels.
    size = screenSize / scale;
    pivot = {0.5f, 0.5f};
    o.setPosition({screenSize.x * 0.5f, screenSize.y * 0.5f, 0});
    o.setRotation(identityRotation());
    const Vec3 parentScale = o.parent() ? o.parent()->lossyScale() : Vec3(1);
    // Dividing by the parent's scale cancels it: factor 2 under a parent scaled by 4 gives a local
    // scale of 0.5. A zero parent scale is left out to avoid dividing by it.
    auto per = [](float s, float p) { return p != 0 ? s / p : s; };
    o.setLocalScale({per(scale, parentScale.x), per(scale, parentScale.y), per(1, parentScale.z)});
  }
  if (layout) {
    layout->pivot = pivot;
    layout->placeAsCanvas(size);
  }
  // The rectangle lies around the pivot: size 200 by 100 with pivot (0.5, 0) starts at (-100, 0).
  const Rect rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  const size_t layer = record.beginLayer(overlay, canvas.sortOrder);
  const uint32_t root = record.addProbe(o, CanvasLayout::kNone, 0);
  record.probes_[root].rootOfWorldCanvas = !overlay;
  // Read after the placement above has been written, since carry later compares against this
  // matrix.
  record.rootWorld_ = o.localToWorld();
  record.parentWorld_ = parentWorld(o);
  record.screen_ = screenSize;
  visit(record, o, root, record.rootWorld_, rect, {}, layer, CanvasLayout::kNone);
  record.takeInputs();
}

// Adds the object's element before those of its children, so children lie over parents. inherited
// is passed by value: what a group changes reaches its descendants but not its siblings.
void LayoutPass::visit(CanvasLayout& record, Object& o, uint32_t probe, const Mat4& toWorld, const Rect& rect,
                       Inherited inherited, size_t layer, uint32_t parentPlacement) {
  if (const AlphaGroup* group = o.get<AlphaGroup>(); group && group->enabled()) {
    // Nested groups multiply, so 0.5 inside 0.5 gives 0.25. Ray casts once let through stay let
    // through further down.
    inherited.alpha *= groupAlpha(group->alpha);
    inherited.blocksRaycasts = inherited.blocksRaycasts && group->blocksRaycasts;
  }
  const bool overlay = record.layers_[layer].overlay;
  RectLayout* own = o.get<RectLayout>();

  // The reference is good only until the children are visited, because they may add to the same
  // vector or make layers_ grow.
  LaidOutElement& e = record.layers_[layer].elements.emplace_back();
  e.object = &o;
  e.graphic = firstEnabledGraphic(o);
  e.toWorld = toWorld;
  e.localRect = rect;
  e.alpha = inherited.alpha;
  e.blocksRaycasts = inherited.blocksRaycasts;
  e.worldSpace = !overlay;
  e.button = o.get<Button>();
  e.outline = o.get<Outline>();
  setCorners(e, own);
  const auto placement = static_cast<uint32_t>(record.placements_.size());
  // The root stores the identity, since carry gives it the canvas's own world matrix.
  record.placements_.push_back({static_cast<uint32_t>(layer),
                                static_cast<uint32_t>(record.layers_[layer].elements.size() - 1), parentPlacement,
                                own, parentPlacement == CanvasLayout::kNone ? Mat4(1) : localMatrix(o)});

  const ListLayout* list = o.get<ListLayout>();
  if (list && !list->enabled()) list = nullptr;
  if (list) list->arrange(rect);
  const auto& children = o.children();
  record.probes_[probe].childCount = static_cast<uint32_t>(children.size());
  for (uint32_t k = 0; k < children.size(); ++k) {
    Object* child = children[k];
    // The probe is added before the tests below, so that a hidden child being shown later is
    // noticed by stillHolds.
    const uint32_t childProbe = record.addProbe(*child, probe, k);
    if (child->isRemoved() || !child->shownSelf()) continue;
    RectLayout* layout = child->get<RectLayout>();
    if (!layout) {
      warnMissingLayout(*child);
      continue;
    }
    // Placing comes before localMatrix below, which reads the position written here. In a list,
    // arrange has already done it.
    if (!list) layout->place(rect);
    size_t childLayer = layer;
    if (const Canvas* nested = child->get<Canvas>()) {
      if (!nested->enabled()) continue;  // a switched-off canvas draws nothing, as at the root
      // A nested canvas sorts by its own order but takes the overlay flag of its root.
      childLayer = record.beginLayer(overlay, nested->sortOrder);
    }
    visit(record, *child, childProbe, toWorld * localMatrix(*child), layout->localRect(), inherited, childLayer,
          placement);
  }
}

}  // namespace engine::ui
