/*
 * Holds the typed text as UTF-8, limits it by characters and not bytes, and mirrors it into a text
 * component. Clicking a usable field asks the event system for the focus, and that system then
 * feeds in typed text and erasures. Each change ends by refreshing what is shown.
 */
#include "engine/ui/input_field.h"

#include "engine/core/object.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"

namespace engine::ui {
namespace {
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t countCharacters(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += continuationByte(c) ? 0 : 1;
  return n;
}

// The byte length of the first `count` characters of `s`.
size_t prefixBytes(std::string_view s, size_t count) {
  size_t i = 0;
  for (size_t seen = 0; i < s.size(); ++i) {
    // Counts only the first byte of each character. In "aé", three bytes long, a count of 1 gives
    // 1 and a count of 2 gives 3.
    if (!continuationByte(s[i]) && seen++ == count) break;
  }
  return i;
}
}  // namespace

void InputField::describe(Fields<InputField>& f) {
  f.field("interactable", &InputField::interactable)
      .field("text", &InputField::text_)
      .field("characterLimit", &InputField::characterLimit)
      .field("textComponent", &InputField::textComponent)
      .field("placeholder", &InputField::placeholder);
}

// Sends loaded text through the setter, so the limit applies to it and the display starts out
// matching.
void InputField::created() { setText(text_); }

void InputField::setText(std::string_view text) {
  text_ = characterLimit > 0 ? text.substr(0, prefixBytes(text, static_cast<size_t>(characterLimit))) : text;
  show();
}

bool InputField::usable() const { return active() && interactable && interactionAllowed(object()); }

bool InputField::isFocused() const {
  const EventSystem* events = EventSystem::current();
  return events && events->focused() == this;
}

void InputField::type(std::string_view utf8) {
  std::string printable;
  // Drops control characters such as line breaks. Without the unsigned cast, bytes of multi-byte
  // characters could be negative and be dropped too.
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) printable += c;
  if (characterLimit > 0) {
    const size_t have = countCharacters(text_);
    // The text may already exceed a limit lowered later, and a plain unsigned subtraction would
    // wrap. With a limit of 10 and 8 present, 2 more fit.
    const size_t room = have < static_cast<size_t>(characterLimit) ? static_cast<size_t>(characterLimit) - have : 0;
    printable.resize(prefixBytes(printable, room));
  }
  if (printable.empty()) return;
  text_ += printable;
  show();
}

void InputField::eraseLast() {
  if (text_.empty()) return;
  size_t end = text_.size() - 1;
  while (end > 0 && continuationByte(text_[end])) --end;
  text_.erase(end);
  show();
}

void InputField::onPointerClick(const PointerEvent&) {
  if (!usable()) return;
  if (EventSystem* events = EventSystem::current()) events->focus(this);
}

void InputField::show() const {
  if (Text* shown = textComponent ? textComponent->get<Text>() : nullptr) shown->text = text_;
  if (Object* hint = placeholder.get()) hint->setShown(text_.empty());
}

}  // namespace engine::ui
