/*
 * Connects pointer events on a button to a pop-up and to troop selection. start() fetches the
 * pop-up and, when presses select, the manager; the handlers then rely on those references and do
 * nothing for a missing one.
 */
#include "game/controls/button_stats.h"

#include <charconv>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace game {
namespace {

// The troop index a deploy button carries as its name; false for any other name.
bool troopIndexOf(const std::string& name, int& index) {
  const char* end = name.data() + name.size();
  const auto [rest, error] = std::from_chars(name.data(), end, index);
  // Parsing must reach the end of the name: "12" gives 12, but "12b" stops at the b and is
  // refused.
  return !name.empty() && error == std::errc() && rest == end;
}

}  // namespace

void buttonStats::describe(engine::Fields<buttonStats>& f) {
  f.field("selectUnitOnClick", &buttonStats::selectUnitOnClick)
      .field("stats", &buttonStats::stats)
      .field("manager", &buttonStats::manager);
}

void buttonStats::start() {
  stats = object().findChild("Stats");
  showStats(false);
  if (selectUnitOnClick) manager = object().world().findComponent<CharacterManager>();
}

void buttonStats::showStats(bool shown) {
  if (stats) stats->setShown(shown);
}

void buttonStats::onPointerDown(const engine::ui::PointerEvent&) {
  // A press hides the pop-up even when it selects nothing.
  showStats(false);
  if (!selectUnitOnClick || !manager) return;
  int troop = 0;
  if (troopIndexOf(object().name(), troop)) manager->selectUnit(troop);
}

}  // namespace game
