#pragma once
// The layout of every shown canvas: places each interface object (RectLayout, ListLayout), and lists
// the elements bottom to top with what drawing and ray casts need. Each root canvas keeps what its
// last layout read and made (CanvasLayout); a canvas is laid out again only when something the
// layout reads changed (the screen size, an object's place, shown flag, children or components, a
// layout field). When only the canvas itself moved, its elements are carried along with the same
// products a fresh layout computes, so the results are the same to the bit.
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/list_layout.h"
#include "engine/ui/rect.h"

namespace engine {
class World;
}

namespace engine::ui {

class AlphaGroup;
class Button;
class Canvas;
class Outline;
class RectLayout;
enum class RenderMode : uint8_t;

// Where every canvas's layout record keeps its lists. A canvas laid out for the first time (a unit's
// health bar on its first hit) takes blocks that other records freed or the pool holds in reserve,
// so laying out many new canvases a frame seldom reaches the heap.
std::pmr::memory_resource* layoutMemory();

// Valid only until the world runs code again: keep handles to what must outlive that.
struct LaidOutElement {
  Object* object = nullptr;
  Graphic* graphic = nullptr;  // the first enabled graphic, or null
  Mat4 toWorld{1};         // own space (canvas units) to world space (pixels on a screen canvas)
  Rect localRect;
  Vec2 screenCorners[4]{};  // screen canvases: pixels, lower-left first
  float alpha = 1;          // product of the alpha groups above and on it
  bool blocksRaycasts = true;
  bool worldSpace = false;
  const Button* button = nullptr;
  const Outline* outline = nullptr;
};

struct LayoutLayer {
  bool overlay = true;
  int sortOrder = 0;
  std::pmr::vector<LaidOutElement> elements{layoutMemory()};
};

// What the layout reads of one object, taken after the layout wrote its own values.
struct LayoutInputs {
  Vec3 position{0};
  Quat rotation = identityRotation();
  Vec3 scale{1};
  bool shownSelf = true;
  bool removed = false;
  Vec2 anchorMin{0}, anchorMax{0}, pivot{0}, anchoredPosition{0}, sizeDelta{0};
  float alpha = 1;
  bool blocksRaycasts = true;
  ListDirection direction = ListDirection::Horizontal;
  Vec2 spacing{0};
  Vec4 padding{0};
  Vec2 cellSize{0};
  int columns = 0;
  uint8_t renderMode = 0;
  int sortOrder = 0;
  bool scaleWithScreen = true;
  Vec2 referenceResolution{0};
  float matchWidthOrHeight = 0, constantScale = 0;
  bool operator==(const LayoutInputs&) const = default;
};

// One root canvas's last layout: its layers and what it read to make them.
class CanvasLayout {
 public:
  // True when laying `canvas` out again on this screen would read exactly what the last layout
  // read, so its elements stand (up to where the canvas itself is now: see carry()).
  bool stillHolds(const Canvas& canvas, Vec2 screen) const;
  // Moves the elements along with the canvas when its world placement changed.
  void carry(const Canvas& canvas);

 private:
  friend class LayoutPass;
  static constexpr uint32_t kNone = ~uint32_t{0};
  // An object the layout met: every object it visited and every child of those.
  struct Probe {
    Object* object = nullptr;
    uint64_t serial = 0;
    uint32_t parent = kNone;  // probe index
    uint32_t childIndex = 0;  // in the parent's children
    uint32_t childCount = kNone;  // visited objects: how many children it had
    uint32_t firstComponent = 0, componentCount = 0;
    RectLayout* rect = nullptr;
    const AlphaGroup* group = nullptr;
    const ListLayout* list = nullptr;
    const Canvas* canvas = nullptr;
    bool rootOfWorldCanvas = false;  // its own placement moves the elements, not the layout
    LayoutInputs inputs;
  };
  struct ComponentProbe {
    const Component* component = nullptr;
    uint64_t serial = 0;
    bool enabled = false;
    bool removed = false;
  };
  // Laid-out elements in visit order, for carrying them along.
  struct Placement {
    uint32_t layer = 0, element = 0;
    uint32_t parent = kNone;  // placement index
    RectLayout* rect = nullptr;
    Mat4 local{1};
  };

  void clear();
  // The next layer of this record, emptied and reused when an earlier layout made it.
  size_t beginLayer(bool overlay, int sortOrder);
  uint32_t addProbe(Object& object, uint32_t parent, uint32_t childIndex);
  void takeInputs();  // after the layout: component snapshots and inputs of every probe
  static LayoutInputs readInputs(const Object& object, const Probe& probe);

  bool valid_ = false;
  Vec2 screen_{0};
  Mat4 rootWorld_{1};
  Mat4 parentWorld_{1};  // screen canvases: their place is computed from the parent's
  std::pmr::vector<Probe> probes_{layoutMemory()};
  std::pmr::vector<ComponentProbe> components_{layoutMemory()};
  std::pmr::vector<Placement> placements_{layoutMemory()};
  std::pmr::vector<LayoutLayer> layers_{layoutMemory()};
  size_t layersUsed_ = 0;
};

class LayoutPass {
 public:
  // World canvases take no pointer events: a pass for ray casts alone may leave them out.
  void run(World& world, Vec2 screenSize, bool withWorldCanvases = true);
  // Bottom to top: world canvases far to near, then screen canvases by sort order; inside a layer
  // parents before children, earlier siblings first. Valid until the world runs code again.
  const std::vector<const LaidOutElement*>& elements() const { return ordered_; }
  // How many canvases the last run laid out; the others kept their last layout.
  size_t canvasesLaidOut() const { return laidOut_; }

 private:
  struct Inherited {
    float alpha = 1;
    bool blocksRaycasts = true;
  };

  bool underCanvas(const Object& object) const;
  void layOutCanvas(Canvas& canvas, CanvasLayout& record, Vec2 screenSize);
  void visit(CanvasLayout& record, Object& object, uint32_t probe, const Mat4& toWorld, const Rect& rect,
             Inherited inherited, size_t layer, uint32_t parentPlacement);

  std::vector<Canvas*> canvases_;
  std::vector<const Object*> canvasObjects_;  // sorted, for the root test
  // A layer's place in the drawing order, sorted by value.
  struct LayerOrder {
    bool overlay;
    float depth;  // world canvases: the negated distance to the main camera
    int sortOrder;
    uint32_t sequence;
    const LayoutLayer* layer;
  };
  std::vector<LayerOrder> layers_;
  std::vector<const LaidOutElement*> ordered_;
  size_t laidOut_ = 0;
};

}  // namespace engine::ui
