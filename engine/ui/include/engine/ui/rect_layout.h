#pragma once
// The layout rectangle of an interface object. Its anchors pick a region of the parent's rectangle
// (fractions 0..1; equal anchors pin a point, different ones stretch); the pivot is the point of
// the rectangle that the object's position stands for; sizeDelta is the size beyond the anchor
// region and anchoredPosition the pivot's offset from the anchors' reference point. All in canvas
// units, y up.
//
// Position rule: each layout pass writes the object's local x and y from the anchors and
// anchoredPosition, except when code has moved the object since the pass last wrote them (or since
// the component was created); then the object's position wins and anchoredPosition is derived
// from it. So `object().setPosition(pointer)` moves a panel, and it stays put relative to its
// anchors when the screen changes. Children of a ListLayout are placed by the list instead. Local
// z, rotation and scale belong to the object.
//
// Every object under a canvas needs one; an object without it is left out of the interface.
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/ui/rect.h"

namespace engine::ui {

class RectLayout : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  static void describe(Fields<RectLayout>& f);
  void created() override;

  // ---- results of the last layout pass
  Vec2 size() const { return size_; }
  // The rectangle around the pivot in the object's own space, canvas units.
  Rect localRect() const { return {-pivot.x * size_.x, -pivot.y * size_.y, size_.x, size_.y}; }
  // Pixels from the bottom-left of the screen (the bounds, for a rotated element); a world canvas's
  // elements are projected through the main camera, and are empty without one.
  Rect screenRect() const;

  // Sets sizeDelta so that the size becomes `size` under the current anchors.
  void setSize(Vec2 size);
  float localX() const;
  void setLocalX(float x);

  // ---- the layout pass
  // Places the object inside its parent's rectangle (parent's own space).
  void place(const Rect& parent);
  // Places the object in a list's cell, filling it.
  void placeInCell(const Rect& cell);
  // A canvas root: its size comes from the screen or its own sizeDelta; its position is not touched.
  void placeAsCanvas(Vec2 size);
  // The four corners of localRect() in world space (pixels on a screen canvas), lower-left first.
  void setCorners(const Vec3 (&corners)[4], bool onWorldCanvas);

 private:
  void settle(Vec2 reference, bool codeMayMove);

  Vec2 size_{0, 0};
  Vec2 stretch_{0, 0};  // the anchor region's size at the last pass
  Vec2 writtenLocal_{0, 0};
  bool written_ = false;
  Vec3 corners_[4]{};
  bool onWorldCanvas_ = false;
};

}  // namespace engine::ui
