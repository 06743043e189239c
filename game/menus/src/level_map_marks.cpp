/*
 * Marks the level buttons as won or next, once at start, from the results saved in the
 * preferences. Buttons are found by the names levels::buttonName() gives; a button or mark the
 * scene lacks is skipped.
 */
#include "game/menus/level_map_marks.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/mesh_renderer.h"
#include "game/core/preference_keys.h"
#include "game/menus/level_table.h"

namespace game {
namespace {

// Only a saved value of exactly 1 counts as won.
bool won(int level) { return engine::PreferenceStore::current().getInt(keys::savedLevel(level)) == 1; }

}  // namespace

void LevelMapMarks::describe(engine::Fields<LevelMapMarks>& f) { f.field("nextHighlight", &LevelMapMarks::nextHighlight); }

// Takes the lowest unwon level: with 1, 2 and 5 won it is 3. With all won it is 0, which equals no
// level, so no button is marked as next.
int LevelMapMarks::nextLevel() {
  for (int level = 1; level <= levels::count; ++level)
    if (!won(level) && (level == 1 || won(level - 1))) return level;
  return 0;
}

void LevelMapMarks::start() {
  const int next = nextLevel();
  for (int level = 1; level <= levels::count; ++level) {
    engine::Object* button = object().world().findByName(levels::buttonName(level));
    if (!button) continue;
    if (engine::Object* mark = button->findChild("Label/Won")) mark->setShown(won(level));
    if (engine::Object* mark = button->findChild("Label/Next")) mark->setShown(level == next);
    if (level != next) continue;
    if (auto* renderer = button->get<engine::MeshRenderer>()) {
      engine::Color c = renderer->color();
      // Capped at full brightness: 0.8 times a highlight of 1.5 would be 1.2 and becomes 1. Alpha
      // is left alone.
      c.r = std::min(1.0f, c.r * nextHighlight);
      c.g = std::min(1.0f, c.g * nextHighlight);
      c.b = std::min(1.0f, c.b * nextHighlight);
      renderer->setColor(c);
    }
  }
}

}  // namespace game
