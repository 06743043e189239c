/*
 * Small helpers for reading and writing interface objects that may be missing. Each accepts a null
 * object, and those that need a text or image also do nothing, or return an empty string, when
 * that component is absent, so callers can pass optional references unchecked.
 */
#include "ui_text.h"

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game::online {

void setTextUnder(engine::Object* object, const std::string& text) {
  if (!object) return;
  if (auto* t = object->getInChildren<engine::ui::Text>(true)) t->text = text;
}

std::string textUnder(const engine::Object* object) {
  if (!object) return {};
  const auto* t = object->getInChildren<engine::ui::Text>(true);
  return t ? t->text : std::string();
}

void setImageColor(engine::Object* object, const engine::Color& color) {
  if (!object) return;
  if (auto* image = object->get<engine::ui::Image>()) image->color = color;
}

void setImageFill(engine::Object* object, float amount) {
  if (!object) return;
  if (auto* image = object->get<engine::ui::Image>()) image->setFillAmount(amount);
}

void setShown(engine::Object* object, bool shown) {
  if (object) object->setShown(shown);
}

}  // namespace game::online
