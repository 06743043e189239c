/*
 * Colours the stats panel of each listed button to show which one is selected. The enabled outline
 * is the sign of selection, and Shop::changeSelection sets it on shop buttons.
 */
#include "game/campaign/selected_button_mark.h"

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"

namespace game {

void SelectedButtonMark::describe(engine::Fields<SelectedButtonMark>& f) {
  f.field("lists", &SelectedButtonMark::lists)
      .field("panel", &SelectedButtonMark::panel)
      .field("selectedColor", &SelectedButtonMark::selectedColor)
      .field("idleColor", &SelectedButtonMark::idleColor);
}

void SelectedButtonMark::lateUpdate() {
  for (const engine::ObjectRef& ref : lists) {
    const engine::Object* list = ref.get();
    if (!list) continue;
    for (engine::Object* button : list->children()) {
      engine::Object* stats = button->findChild(panel);
      auto* image = stats ? stats->get<engine::ui::Image>() : nullptr;
      // A button without the named child, or whose child has no image, is left alone.
      if (!image) continue;
      const auto* outline = button->get<engine::ui::Outline>();
      // A button with no outline counts as idle. Setting both cases restores the idle colour when
      // the selection moves on.
      image->color = outline && outline->enabled() ? selectedColor : idleColor;
    }
  }
}

}  // namespace game
