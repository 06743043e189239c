/*
 * Works out an element's size and local position from a parent rectangle or a list cell, and keeps
 * its corners for screen queries. place and placeInCell find the size and a reference point, then
 * settle writes the position. For a canvas only the size is kept.
 */
#include "engine/ui/rect_layout.h"

#include <algorithm>

#include "engine/camera/camera.h"
#include "engine/core/object.h"

namespace engine::ui {

void RectLayout::describe(Fields<RectLayout>& f) {
  f.field("anchorMin", &RectLayout::anchorMin)
      .field("anchorMax", &RectLayout::anchorMax)
      .field("pivot", &RectLayout::pivot)
      .field("anchoredPosition", &RectLayout::anchoredPosition)
      .field("sizeDelta", &RectLayout::sizeDelta);
}

void RectLayout::created() {
  // Where the object stands now counts as written: a later move by code is told apart from it.
  const Vec3& local = object().localPosition();
  writtenLocal_ = {local.x, local.y};
  written_ = true;
}

// Gives the upright box around all four corners, so a rotated element yields more than its own
// area. World corners need the main camera; without one the result is empty.
Rect RectLayout::screenRect() const {
  Vec2 lo{0, 0}, hi{0, 0};
  for (int i = 0; i < 4; ++i) {
    Vec2 p{corners_[i].x, corners_[i].y};
    if (onWorldCanvas_) {
      const Camera* camera = Camera::main();
      if (!camera) return {};
      const Vec3 s = camera->worldToScreenPoint(corners_[i]);
      p = {s.x, s.y};
    }
    lo = i == 0 ? p : glm::min(lo, p);
    hi = i == 0 ? p : glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void RectLayout::setSize(Vec2 size) {
  // sizeDelta is what goes beyond the stretch: with a stretch of 200, a size of 250 stores 50.
  sizeDelta = size - stretch_;
  size_ = glm::max(size, Vec2(0, 0));
}

float RectLayout::localX() const { return object().localPosition().x; }

void RectLayout::setLocalX(float x) {
  Vec3 local = object().localPosition();
  local.x = x;
  object().setLocalPosition(local);
}

// For a parent from 0 to 400 and anchors 0.25 to 0.75, the region starts at 100 and stretches 200.
// A sizeDelta of -20 makes the size 180, and pivot 0.5 puts the reference at 200.
void RectLayout::place(const Rect& parent) {
  const Vec2 regionMin = parent.min() + anchorMin * parent.size();
  stretch_ = (anchorMax - anchorMin) * parent.size();
  size_ = glm::max(stretch_ + sizeDelta, Vec2(0, 0));
  settle(regionMin + stretch_ * pivot, true);
}

void RectLayout::placeInCell(const Rect& cell) {
  stretch_ = {0, 0};
  size_ = glm::max(cell.size(), Vec2(0, 0));
  settle(cell.min() + size_ * pivot, false);
}

void RectLayout::placeAsCanvas(Vec2 size) {
  stretch_ = size - sizeDelta;
  size_ = glm::max(size, Vec2(0, 0));
}

void RectLayout::settle(Vec2 reference, bool codeMayMove) {
  Vec3 local = object().localPosition();
  // A position other than the last one written means code moved the object; turning it into
  // anchoredPosition keeps the move. In a list cell such moves are overwritten.
  if (codeMayMove && written_ && (local.x != writtenLocal_.x || local.y != writtenLocal_.y))
    anchoredPosition = Vec2(local.x, local.y) - reference;
  const Vec2 placed = codeMayMove ? reference + anchoredPosition : reference;
  local.x = placed.x;
  local.y = placed.y;
  object().setLocalPosition(local);
  writtenLocal_ = placed;
  written_ = true;
}

void RectLayout::setCorners(const Vec3 (&corners)[4], bool onWorldCanvas) {
  std::copy(std::begin(corners), std::end(corners), std::begin(corners_));
  onWorldCanvas_ = onWorldCanvas;
}

}  // namespace engine::ui
