#pragma once
// Lays out the shown children of its object (those with a RectLayout) in child order, from the
// upper-left corner of its rectangle: in a row, in a column, or in a grid filled row by row. Hidden
// children take no room. The children's anchors and anchoredPosition are not used while they are in
// the list.
#include <array>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/ui/named_enum.h"
#include "engine/ui/rect.h"

namespace engine::ui {

enum class ListDirection : uint8_t { Horizontal, Vertical, Grid };
inline constexpr std::array<std::string_view, 3> kListDirectionNames{"horizontal", "vertical", "grid"};

}  // namespace engine::ui

namespace engine {
template <>
struct Codec<ui::ListDirection> : ui::NamedEnumCodec<ui::ListDirection, ui::kListDirectionNames> {};
}  // namespace engine

namespace engine::ui {

class RectLayout;

class ListLayout : public Component {
 public:
  ListDirection direction = ListDirection::Horizontal;
  Vec2 spacing{0, 0};      // canvas units between cells, x and y
  Vec4 padding{0, 0, 0, 0};  // left, right, top, bottom
  // Each cell's size; a component of 0 takes the child's own size (its sizeDelta) on that axis.
  Vec2 cellSize{0, 0};
  int columns = 0;  // grid: cells per row; 0 fits as many as the width holds

  static void describe(Fields<ListLayout>& f);

  // Places the listed children inside `rect`, this object's own rectangle.
  void arrange(const Rect& rect) const;

 private:
  Vec2 cellOf(const RectLayout& child) const;
  int gridColumns(const Rect& rect, Vec2 cell) const;
};

}  // namespace engine::ui
