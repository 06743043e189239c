/*
 * Keeps a chosen index within the options and shows its text in the caption. A click opens a list
 * built from ordinary interface objects, parented to the drop-down: one button per option on a
 * canvas of its own. Choosing an option goes through the same setter as code does, then closes the
 * list. The list exists only while open, so later changes to the options or colours show at the
 * next opening.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/list_layout.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"

namespace engine::ui {

void Dropdown::describe(Fields<Dropdown>& f) {
  f.field("interactable", &Dropdown::interactable)
      .field("options", &Dropdown::options)
      .field("value", &Dropdown::value_)
      .field("onValueChanged", &Dropdown::onValueChanged)
      .field("captionText", &Dropdown::captionText)
      .field("itemHeight", &Dropdown::itemHeight)
      .field("itemFontSize", &Dropdown::itemFontSize)
      .field("listColor", &Dropdown::listColor)
      .field("itemTextColor", &Dropdown::itemTextColor);
}

void Dropdown::created() {
  // Loaded data writes the index directly, so it is clamped here, without running any change
  // callbacks.
  value_ = fitted(value_);
  showCaption();
}

void Dropdown::update() {
  if (!isOpen() || !Input::getMouseButtonDown(0)) return;
  // A press on the drop-down or its list is theirs to handle; anywhere else closes the list.
  const EventSystem* events = EventSystem::current();
  const Object* pressed = events ? events->hovered() : nullptr;
  // If a press on the drop-down itself closed the list here, the click that follows would find it
  // closed and open it again. If a press on an option did, its button would be gone before the
  // click.
  if (!pressed || (pressed != &object() && !pressed->isDescendantOf(&object()))) close();
}

void Dropdown::removed() {
  // When the whole object goes, the list goes with it.
  if (!object().isRemoved()) close();
}

int Dropdown::fitted(int index) const {
  // Three options turn index 7 into 2. The size becomes an int before 1 is subtracted, so an empty
  // list gives -1, raised to 0, instead of a huge unsigned number.
  return std::clamp(index, 0, std::max(0, static_cast<int>(options.size()) - 1));
}

void Dropdown::setValue(int index) {
  const int next = fitted(index);
  if (next != index)
    log::warning("Dropdown on '" + object().name() + "': index " + std::to_string(index) + " is outside its " +
                 std::to_string(options.size()) + " options; using " + std::to_string(next));
  // Compared after clamping: with the last option already chosen, an index past the end warns but
  // notifies nobody.
  if (next == value_) return;
  value_ = next;
  showCaption();
  invokeAll(onValueChanged, {Value(value_)});
  const std::vector<std::function<void(int)>> handlers = changeHandlers_;
  for (const auto& handler : handlers) handler(value_);
}

void Dropdown::addChangeHandler(std::function<void(int)> handler) {
  if (handler) changeHandlers_.push_back(std::move(handler));
}

bool Dropdown::usable() const { return active() && interactable && interactionAllowed(object()); }

void Dropdown::showCaption() const {
  Text* caption = captionText ? captionText->get<Text>() : nullptr;
  if (!caption) return;
  // With no options the index is still 0, which names nothing, so the caption is emptied.
  caption->text = value_ < static_cast<int>(options.size()) ? options[static_cast<size_t>(value_)] : std::string();
}

void Dropdown::onPointerClick(const PointerEvent&) {
  if (isOpen()) close();
  else if (usable()) open();
}

void Dropdown::open() {
  if (isOpen() || options.empty()) return;
  const RectLayout* own = object().get<RectLayout>();
  const float width = own ? own->size().x : 0;
  World& world = object().world();
  Object* list = world.create("Options", &object());
  // Hangs below the drop-down, as wide as it, in a drawing layer of its own above everything.
  auto* layout = list->add<RectLayout>();
  // Both anchors lie on the parent's bottom edge and the pivot is the list's own top edge, which
  // makes it hang down. A zero width delta keeps the parent's width; three options of height 20
  // make it 60 high.
  layout->anchorMin = {0, 0};
  layout->anchorMax = {1, 0};
  layout->pivot = {0.5f, 1};
  layout->sizeDelta = {0, itemHeight * static_cast<float>(options.size())};
  list->add<Canvas>()->sortOrder = kListSortOrder;
  list->add<Image>()->color = listColor;
  auto* column = list->add<ListLayout>();
  column->direction = ListDirection::Vertical;
  column->cellSize = {width, itemHeight};
  for (int i = 0; i < static_cast<int>(options.size()); ++i) makeOption(*list, i, width);
  list_ = list;
}

void Dropdown::makeOption(Object& list, int index, float width) {
  World& world = object().world();
  Object* item = world.create("Option " + std::to_string(index), &list);
  item->add<RectLayout>()->sizeDelta = {width, itemHeight};
  item->add<Image>()->color = listColor;
  // The button's handler holds a checked reference, not a bare pointer, since the drop-down may be
  // gone by the time the option is clicked.
  Ref<Dropdown> self(this);
  item->add<Button>()->addClickHandler([self, index] {
    if (!self) return;
    self->setValue(index);
    self->close();
  });
  Object* label = world.create("Label", item);
  auto* labelLayout = label->add<RectLayout>();
  labelLayout->anchorMin = {0, 0};
  labelLayout->anchorMax = {1, 1};
  labelLayout->sizeDelta = {-10, 0};  // a small margin at both ends
  auto* text = label->add<Text>();
  text->text = options[static_cast<size_t>(index)];
  text->fontSize = itemFontSize;
  text->color = itemTextColor;
  text->alignment = TextAlignment::MiddleLeft;
}

void Dropdown::close() {
  if (Object* list = list_.get()) object().world().destroy(list);
  list_ = nullptr;
}

}  // namespace engine::ui
