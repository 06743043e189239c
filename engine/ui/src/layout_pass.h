#pragma once
// One layout of every shown canvas: places each interface object (RectLayout, ListLayout), and lists
// the elements bottom to top with what drawing and ray casts need. The event system and the
// interface system each run it at their phase, so both see the positions code left that frame.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace engine {
class World;
}

namespace engine::ui {

struct LaidOutElement {
  ObjectRef object;
  Ref<Graphic> graphic;    // the first enabled graphic, or empty
  Mat4 toWorld{1};         // own space (canvas units) to world space (pixels on a screen canvas)
  Rect localRect;
  Vec2 screenCorners[4]{};  // screen canvases: pixels, lower-left first
  float alpha = 1;          // product of the alpha groups above and on it
  bool blocksRaycasts = true;
  bool worldSpace = false;
};

class LayoutPass {
 public:
  void run(World& world, Vec2 screenSize);
  // Bottom to top: world canvases far to near, then screen canvases by sort order; inside a layer
  // parents before children, earlier siblings first.
  const std::vector<LaidOutElement>& elements() const { return ordered_; }

 private:
  struct Layer {
    bool overlay = true;
    float depth = 0;  // world canvases: the negated distance to the main camera
    int sortOrder = 0;
    uint32_t sequence = 0;
    std::vector<LaidOutElement> elements;
  };
  struct Inherited {
    float alpha = 1;
    bool blocksRaycasts = true;
  };

  size_t beginLayer(bool overlay, float depth, int sortOrder);
  void layOutCanvas(class Canvas& canvas, Vec2 screenSize, float depth);
  void visit(Object& object, const Mat4& toWorld, const Rect& rect, Inherited inherited, size_t layer);

  std::vector<Canvas*> canvases_;
  std::vector<Layer> layers_;
  size_t layersUsed_ = 0;
  std::vector<size_t> order_;
  std::vector<LaidOutElement> ordered_;
};

}  // namespace engine::ui
