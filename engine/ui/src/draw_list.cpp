#include "engine/ui/draw_list.h"

namespace engine::ui {

void UiDrawList::begin(uint64_t frame, Vec2 screenSize) {
  // clear() keeps the capacity, so a steady interface allocates nothing per frame.
  items_.clear();
  strings_.clear();
  immediateBegin_ = 0;
  frame_ = frame;
  screenSize_ = screenSize;
}

void UiDrawList::add(UiDrawItem item, std::string_view string) {
  item.stringOffset = static_cast<uint32_t>(strings_.size());
  item.stringLength = static_cast<uint32_t>(string.size());
  strings_.append(string);
  items_.push_back(item);
}

}  // namespace engine::ui
