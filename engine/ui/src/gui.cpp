/*
 * Draws filled and bordered boxes straight into the frame's draw list, using styles looked up by
 * name. Callers give rectangles measured from the top left, which are normalised, checked against
 * the boxes already drawn this frame, and flipped to the list's bottom-up coordinates. The record
 * of drawn boxes starts anew whenever the list or its frame number changes.
 */
#include "engine/ui/gui.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/core/class_wide.h"
#include "engine/core/log.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {
namespace {
struct Styles {
  // The default style is there from the start and is only ever overwritten, so the fallback lookup
  // in style() finds it.
  std::map<std::string, GuiStyle, std::less<>> byName{{std::string(Gui::kDefaultStyle), GuiStyle{}}};
  std::set<std::string, std::less<>> warned;
};
ClassWide<Styles> gStyles{Styles{}};  // per game
Styles& styles() { return gStyles.value(); }

// The boxes of the list's current frame, to draw each only once.
struct DrawnBoxes {
  const UiDrawList* list = nullptr;
  uint64_t frame = 0;
  // Styles are remembered by address, which works because map entries do not move when others are
  // added or a style is replaced.
  std::vector<std::pair<Rect, const GuiStyle*>> boxes;
};
ClassWide<DrawnBoxes> gDrawn{DrawnBoxes{}};
DrawnBoxes& drawn() { return gDrawn.value(); }

Rect normalised(Rect r) {
  if (r.width < 0) r = {r.x + r.width, r.y, -r.width, r.height};
  if (r.height < 0) r = {r.x, r.y + r.height, r.width, -r.height};
  return r;
}

void addQuad(UiDrawList& list, const Rect& r, Color color) {
  UiDrawItem item;
  item.corners[0] = {r.x, r.y};
  item.corners[1] = {r.x + r.width, r.y};
  item.corners[2] = {r.x + r.width, r.y + r.height};
  item.corners[3] = {r.x, r.y + r.height};
  item.color = color;
  list.add(item, "white");
}
}  // namespace

void Gui::setStyle(std::string name, GuiStyle style) { styles().byName[std::move(name)] = style; }

const GuiStyle& Gui::style(std::string_view name) {
  Styles& s = styles();
  if (auto it = s.byName.find(name); it != s.byName.end()) return it->second;
  // The insertion succeeds only for a new name, so each unknown name is warned about once.
  if (s.warned.emplace(name).second)
    log::warning("no interface style '" + std::string(name) + "'; using '" + std::string(kDefaultStyle) + "'");
  return s.byName.find(kDefaultStyle)->second;
}

void Gui::box(const Rect& fromTopLeft, std::string_view styleName) {
  UiSystem* ui = UiSystem::current();
  if (!ui) {
    static bool told = false;
    if (!told) log::error("Gui::box without a UiSystem: nothing is drawn");
    told = true;
    return;
  }
  if (!std::isfinite(fromTopLeft.x) || !std::isfinite(fromTopLeft.y) || !std::isfinite(fromTopLeft.width) ||
      !std::isfinite(fromTopLeft.height)) {
    log::error("Gui::box with a rectangle that is not finite; skipped");
    return;
  }
  UiDrawList& list = ui->immediateList();
  const GuiStyle& s = style(styleName);
  // Done before the duplicate check, so {100, 0, -100, 20} and {0, 0, 100, 20} count as the same
  // box.
  const Rect top = normalised(fromTopLeft);
  DrawnBoxes& d = drawn();
  if (d.list != &list || d.frame != list.frame()) {
    d.list = &list;
    d.frame = list.frame();
    d.boxes.clear();
  }
  for (const auto& [rect, drawnStyle] : d.boxes)
    if (rect == top && drawnStyle == &s) return;
  d.boxes.emplace_back(top, &s);

  // On a screen 720 high, a box 50 high starting 10 below the top gets its lower edge at 720 - 10
  // - 50 = 660.
  const Rect r{top.x, list.screenSize().y - top.y - top.height, top.width, top.height};
  if (s.fill.a > 0) addQuad(list, r, s.fill);
  // At most half of either side, so opposite strips never overlap: a border of 8 on a box 10 wide
  // becomes 5.
  const float w = std::min({s.borderWidth, r.width * 0.5f, r.height * 0.5f});
  if (s.border.a <= 0 || !(w > 0)) return;
  addQuad(list, {r.x, r.y, r.width, w}, s.border);
  addQuad(list, {r.x, r.y + r.height - w, r.width, w}, s.border);
  // The side strips leave out the corners already covered by the bottom and top strips; drawn
  // twice, a translucent border would look denser there.
  addQuad(list, {r.x, r.y + w, w, r.height - 2 * w}, s.border);
  addQuad(list, {r.x + r.width - w, r.y + w, w, r.height - 2 * w}, s.border);
}

}  // namespace engine::ui
