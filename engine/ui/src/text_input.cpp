#include "engine/ui/text_input.h"

#include "engine/core/class_wide.h"

namespace engine::ui {
namespace {
ClassWide<std::string> gTyped{std::string{}};  // per game: what its window typed
std::string& pending() { return gTyped.value(); }
}  // namespace

void typeText(std::string_view utf8) { pending().append(utf8); }

void takeTypedText(std::string& out) {
  out.clear();
  out.swap(pending());  // the two buffers trade places, so neither allocates again
}

}  // namespace engine::ui
