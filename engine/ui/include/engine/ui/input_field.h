#pragma once
// A one-line text the player types into. A click gives it the focus; typed text goes in at the end,
// backspace takes the last character away, return ends the editing (as does a press elsewhere).
// Limits count characters (code points), not bytes.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/ui/pointer_handler.h"

namespace engine::ui {

class InputField : public Component, public PointerHandler {
 public:
  bool interactable = true;
  int characterLimit = 0;  // 0: no limit
  ObjectRef textComponent;  // an object whose Text shows the typed text
  ObjectRef placeholder;    // shown while the text is empty

  static void describe(Fields<InputField>& f);
  void created() override;

  const std::string& text() const { return text_; }
  // Cut to the character limit.
  void setText(std::string_view text);
  bool usable() const;
  bool isFocused() const;

  // Typing, from the event system while focused.
  void type(std::string_view utf8);
  void eraseLast();

  bool handlesPointer(PointerEventKind kind) const override { return kind == PointerEventKind::Click; }
  void onPointerClick(const PointerEvent&) override;

 private:
  void show() const;

  std::string text_;
};

}  // namespace engine::ui
