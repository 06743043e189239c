#pragma once
// Typed text. The window layer forwards its text-entry events here; each frame the event system
// hands what was typed to the focused InputField (and drops it when no field has the focus).
#include <string>
#include <string_view>

namespace engine::ui {

void typeText(std::string_view utf8);
// Moves everything typed since the last call into `out` (replacing its contents).
void takeTypedText(std::string& out);

}  // namespace engine::ui
