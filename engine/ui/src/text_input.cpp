#include "engine/ui/text_input.h"

namespace engine::ui {
namespace {
std::string& pending() {
  static std::string typed;
  return typed;
}
}  // namespace

void typeText(std::string_view utf8) { pending().append(utf8); }

void takeTypedText(std::string& out) {
  out.clear();
  out.swap(pending());  // the two buffers trade places, so neither allocates again
}

}  // namespace engine::ui
