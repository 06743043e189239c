/*
 * Writes the mission, its progress and the reason for the outcome into the battle display. start()
 * sets the title and the beginner hints once; lateUpdate() rewrites the progress line and, when
 * the shared victory or defeat flag is set, fills in the matching reason. Goals and measurements
 * come from the Manager, which is looked up by object name on each call, and without it nothing is
 * written.
 */
#include "game/campaign/mission_hud.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/campaign/manager.h"
#include "scene_helpers.h"

namespace game {
namespace {

// Negative times become 0 and fractions are dropped, so 12.9 shows as 12.
std::string seconds(float t) { return std::to_string(static_cast<int>(std::floor(std::max(t, 0.0f)))); }

void show(const engine::ObjectRef& ref, bool shown) {
  // Touches the object only when its state differs, since lateUpdate() calls this repeatedly after
  // the battle ends.
  if (engine::Object* o = ref.get(); o && o->shownSelf() != shown) o->setShown(shown);
}

}  // namespace

void MissionHud::describe(engine::Fields<MissionHud>& f) {
  f.field("missionTitle", &MissionHud::missionTitle)
      .field("hints", &MissionHud::hints)
      .field("progress", &MissionHud::progress)
      .field("victoryReason", &MissionHud::victoryReason)
      .field("defeatReason", &MissionHud::defeatReason)
      .field("goldWarning", &MissionHud::goldWarning);
}

// The object must be named "Manager" and carry that component; otherwise the result is null and
// the callers return.
Manager* MissionHud::manager() {
  engine::Object* o = object().world().findByName("Manager");
  return o ? o->get<Manager>() : nullptr;
}

// Joins the parts with a gap, as in "Kills: 3 / 10     Time: 12 / 60 s". A castle goal replaces
// the kill count but not the time.
std::string MissionHud::progressText(const Manager& m) {
  std::string text;
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "     ") + part; };
  if (m.destroyCastle) add("Destroy the enemy castle");
  // Kills are capped at the goal, so 12 of 10 reads 10 / 10.
  if (!m.destroyCastle && m.killEnemies > 0)
    add("Kills: " + std::to_string(std::min(Manager::enemiesKilled.value(), m.killEnemies)) + " / " + std::to_string(m.killEnemies));
  if (m.timeSeconds > 0) add("Time: " + seconds(std::min(m.time, static_cast<float>(m.timeSeconds))) + " / " + std::to_string(m.timeSeconds) + " s");
  return text;
}

std::string MissionHud::victoryText(const Manager& m) {
  // Checked first because a fallen castle is the reason even when a time goal is set too.
  if (m.destroyCastle && m.enemyCastleStrength <= 0) return "The enemy castle has fallen.";
  const std::string held = "You held out for " + std::to_string(m.timeSeconds) + " seconds";
  const std::string killed = "killed " + std::to_string(m.killEnemies) + " enemies";
  // Goals of 60 seconds and 10 kills give "You held out for 60 seconds and killed 10 enemies."
  if (!m.destroyCastle && m.killEnemies > 0 && m.timeSeconds > 0) return held + " and " + killed + ".";
  if (m.timeSeconds > 0) return held + ".";
  if (m.killEnemies > 0) return "You " + killed + ".";
  return "";
}

std::string MissionHud::defeatText(const Manager& m) {
  // Manager::surrender() ends the battle with the castle still standing, so strength above zero
  // means the player gave up.
  return m.playerCastleStrength <= 0 ? "Your castle has fallen." : "You gave up the battle.";
}

void MissionHud::start() {
  const Manager* m = manager();
  if (!m) return;
  if (engine::Object* o = missionTitle.get()) detail::setTextUnder(o, m->missionText());
  const std::string level = engine::PreferenceStore::current().getString("CurrentLevel");
  // An empty preference is treated like level 1, so a player with no stored level also sees the
  // hints.
  show(hints, level.empty() || level == "1");
}

void MissionHud::lateUpdate() {
  const Manager* m = manager();
  if (!m) return;
  if (engine::Object* o = progress.get()) detail::setTextUnder(o, progressText(*m));
  if (Manager::victory)
    if (engine::Object* o = victoryReason.get()) detail::setTextUnder(o, victoryText(*m));
  if (Manager::gameOver)
    if (engine::Object* o = defeatReason.get()) detail::setTextUnder(o, defeatText(*m));
  if (Manager::victory || Manager::gameOver) show(goldWarning, false);
}

}  // namespace game
