/*
 * Places an object's shown children in a row, a column or a grid, starting at the upper-left
 * corner inside the padding. arrange walks them in order, hands each child's RectLayout a cell and
 * moves a cursor on. Y grows upward, so going down subtracts.
 */
#include "engine/ui/list_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/ui/rect_layout.h"

namespace engine::ui {
namespace {
// A null result means the child takes no cell and leaves no gap.
RectLayout* listedChild(const Object* child) {
  if (child->isRemoved() || !child->shownSelf()) return nullptr;
  return child->get<RectLayout>();
}
}  // namespace

void ListLayout::describe(Fields<ListLayout>& f) {
  f.field("direction", &ListLayout::direction)
      .field("spacing", &ListLayout::spacing)
      .field("padding", &ListLayout::padding)
      .field("cellSize", &ListLayout::cellSize)
      .field("columns", &ListLayout::columns);
}

// Each axis is chosen by itself: cellSize (100, 0) gives width 100 and the child's own height.
Vec2 ListLayout::cellOf(const RectLayout& child) const {
  return {cellSize.x > 0 ? cellSize.x : child.sizeDelta.x, cellSize.y > 0 ? cellSize.y : child.sizeDelta.y};
}

int ListLayout::gridColumns(const Rect& rect, Vec2 cell) const {
  if (columns > 0) return columns;
  // The last cell needs no gap after it, so one spacing is added: width 320 without padding, cells
  // of 100 and spacing 10 give 330 / 110 = 3 columns.
  const float room = rect.width - padding.x - padding.y + spacing.x;
  const float step = cell.x + spacing.x;
  return step > 0 ? std::max(1, static_cast<int>(std::floor(room / step))) : 1;
}

void ListLayout::arrange(const Rect& rect) const {
  const float left = rect.x + padding.x;
  const float top = rect.y + rect.height - padding.z;
  Vec2 cursor{left, top};  // upper-left corner of the next cell
  float rowHeight = 0;
  int column = 0, perRow = 0;
  for (const Object* child : object().children()) {
    RectLayout* layout = listedChild(child);
    if (!layout) continue;
    const Vec2 cell = cellOf(*layout);
    switch (direction) {
      case ListDirection::Horizontal:
        layout->placeInCell({cursor.x, cursor.y - cell.y, cell.x, cell.y});
        cursor.x += cell.x + spacing.x;
        break;
      case ListDirection::Vertical:
        layout->placeInCell({cursor.x, cursor.y - cell.y, cell.x, cell.y});
        cursor.y -= cell.y + spacing.y;
        break;
      case ListDirection::Grid:
        // The first listed child's cell fixes the column count for the whole grid.
        if (perRow == 0) perRow = gridColumns(rect, cell);
        if (column == perRow) {
          column = 0;
          cursor = {left, cursor.y - rowHeight - spacing.y};
          rowHeight = 0;
        }
        layout->placeInCell({cursor.x, cursor.y - cell.y, cell.x, cell.y});
        cursor.x += cell.x + spacing.x;
        rowHeight = std::max(rowHeight, cell.y);
        ++column;
        break;
    }
  }
}

}  // namespace engine::ui
