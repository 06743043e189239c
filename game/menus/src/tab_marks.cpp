/*
 * Colours each tab's image by whether the panel at the same index is shown, again in every late
 * update.
 */
#include "game/menus/tab_marks.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/ui/image.h"

namespace game {

void TabMarks::describe(engine::Fields<TabMarks>& f) {
  f.field("tabs", &TabMarks::tabs)
      .field("panels", &TabMarks::panels)
      .field("activeColor", &TabMarks::activeColor)
      .field("idleColor", &TabMarks::idleColor);
}

void TabMarks::lateUpdate() {
  // The shorter list sets the range: with 4 tabs and 3 panels the fourth tab keeps its colour.
  const size_t n = std::min(tabs.size(), panels.size());
  for (size_t i = 0; i < n; ++i) {
    engine::Object* tab = tabs[i].get();
    auto* image = tab ? tab->get<engine::ui::Image>() : nullptr;
    if (!image) continue;
    const engine::Object* panel = panels[i].get();
    image->color = panel && panel->shownSelf() ? activeColor : idleColor;
  }
}

}  // namespace game
