#pragma once
// The drawn part of an interface object: an Image, a RawImage or a Text. The first enabled graphic
// of an object is the one that ray casts hit and that the object's Button tints.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/rect.h"

namespace engine {
class ScreenProjection;
}

namespace engine::ui {

// Takes points of an element's own space (canvas units) to screen pixels.
class ScreenMapping {
 public:
  // `camera` projects a world canvas; null for a screen canvas, whose world space is pixels.
  ScreenMapping(const Mat4& toWorld, const ScreenProjection* camera) : toWorld_(toWorld), camera_(camera) {}
  // The corners of `local`, lower-left first; false when one lies behind the camera.
  bool corners(const Rect& local, Vec2 (&out)[4]) const;

 private:
  Mat4 toWorld_;
  bool project(const Rect& local, Vec2 (&out)[4]) const;

  const ScreenProjection* camera_;
  // The last rectangle asked for: an element's own is asked for more than once.
  mutable Rect lastLocal_;
  mutable Vec2 lastCorners_[4]{};
  mutable bool lastInFront_ = false;
  mutable bool hasLast_ = false;
};

struct GraphicDraw {
  const ScreenMapping& mapping;
  Rect localRect;       // the element's rectangle, or an outline's shifted copy of it
  Color color;          // final colour: button state, alpha groups (and outline colour) applied
  float pixelsPerUnit;  // for text sizes
  bool outline;
};

class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;  // false: the pointer passes through (a drag preview)

  // Appends this graphic's items; called by the interface system in draw order.
  virtual void draw(UiDrawList& list, const GraphicDraw& d) const = 0;

 protected:
  template <class T>
  static void describeGraphic(Fields<T>& f) {
    f.template field<Color>("color", &T::color).template field<bool>("raycastTarget", &T::raycastTarget);
  }
};

}  // namespace engine::ui
