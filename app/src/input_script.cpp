/*
 * Turns an input script into a checked list of actions. readInputScript() walks the file and owns
 * the line numbers and the time order, while parseScriptLine() judges one line by itself. The
 * checks here are what lets the player later read the fields of an action without testing them
 * again, so a new action needs its checks here as well as its handling there. The first bad line
 * stops the reading.
 */
#include "input_script.h"

#include <cmath>
#include <fstream>

#include "engine/data/json.h"

namespace app {
namespace {

// Far beyond any field; keeps the physics and navigation in their range.
constexpr double kMaxSpawnDistance = 100000;

// Accepts null, so a lookup that found nothing can be passed straight in. The size must match
// exactly: [1, 2, 3] is no point for n = 2.
bool isPoint(const engine::Value* v, size_t n) {
  if (!v || !v->isArray() || v->size() != n) return false;
  for (const auto& item : v->items())
    if (!item.isNumber()) return false;
  return true;
}

}  // namespace

// Fills `out` step by step and moves the parsed line into it last, so after a false return `out`
// may be half filled and must not be used. The returns use the comma operator: they set `error`,
// then yield false.
bool parseScriptLine(const std::string& text, int line, ScriptAction& out, std::string& error) {
  engine::Value v;
  if (!engine::parseJson(text, v, error)) return false;
  if (!v.isObject()) return error = "a line must be a JSON object", false;
  const engine::Value* t = v.find("t");
  if (!t || !t->isNumber() || t->asDouble() < 0) return error = "needs \"t\": elapsed seconds (>= 0)", false;
  out.t = t->asDouble();
  out.line = line;
  struct Action {
    const char* key;
    ScriptAction::Kind kind;
  };
  static const Action actions[] = {{"press", ScriptAction::Kind::Press},     {"release", ScriptAction::Kind::Release},
                                   {"move", ScriptAction::Kind::Move},       {"key", ScriptAction::Kind::Key},
                                   {"touch", ScriptAction::Kind::Touch},     {"tap_world", ScriptAction::Kind::TapWorld},
                                   {"drag_world", ScriptAction::Kind::DragWorld},
                                   {"call", ScriptAction::Kind::Call},       {"text", ScriptAction::Kind::Text},
                                   {"frame", ScriptAction::Kind::FrameTime}, {"spawn", ScriptAction::Kind::Spawn}};
  // Counts the action keys present instead of stopping at the first, so that a line with both
  // "press" and "move" is refused (found = 2) just like one with none (found = 0). Other keys are
  // not looked at, so a misspelt optional field passes unnoticed.
  int found = 0;
  for (const Action& a : actions)
    if (v.find(a.key)) {
      out.kind = a.kind;
      ++found;
    }
  if (found != 1)
    return error = "needs exactly one action: press, release, move, key, touch, tap_world, drag_world, call, text, frame or spawn", false;
  switch (out.kind) {
    case ScriptAction::Kind::Press:
    case ScriptAction::Kind::Release:
      if (!isPoint(v.find(out.kind == ScriptAction::Kind::Press ? "press" : "release"), 2))
        return error = "a press or release needs [x, y]", false;
      break;
    case ScriptAction::Kind::Move:
      if (!isPoint(v.find("move"), 2)) return error = "a move needs [x, y]", false;
      break;
    case ScriptAction::Kind::Key: {
      const auto* k = v.find("key");
      const auto* d = v.find("down");
      // `k` cannot be null here, since finding this key is what chose the case; "down" is a
      // separate field and has to be tested for null.
      if (!k->isString() || k->asString().empty()) return error = "\"key\" needs a key name", false;
      if (!d || !d->isBool()) return error = "a key needs \"down\": true or false", false;
      break;
    }
    case ScriptAction::Kind::Touch: {
      const auto* p = v.find("phase");
      if (!isPoint(v.find("touch"), 2)) return error = "a touch needs [x, y]", false;
      if (!p || !p->isString() ||
          (p->asString() != "began" && p->asString() != "moved" && p->asString() != "stationary" &&
           p->asString() != "ended" && p->asString() != "canceled"))
        return error = "a touch needs \"phase\": began, moved, stationary, ended or canceled", false;
      if (const auto* id = v.find("id"); id && !id->isInt()) return error = "a touch \"id\" is an integer", false;
      break;
    }
    case ScriptAction::Kind::TapWorld:
      if (!isPoint(v.find("tap_world"), 3)) return error = "tap_world needs [x, y, z]", false;
      break;
    case ScriptAction::Kind::DragWorld: {
      const auto* ends = v.find("drag_world");
      if (!ends->isArray() || ends->size() != 2 || !isPoint(&(*ends)[0], 3) || !isPoint(&(*ends)[1], 3))
        return error = "drag_world needs [[x, y, z], [x, y, z]]", false;
      const auto* seconds = v.find("seconds");
      // "seconds" may be left out, which the player takes as 0. The form !(x >= 0) also refuses a
      // NaN, which x < 0 would let through.
      if (seconds && (!seconds->isNumber() || !(seconds->asDouble() >= 0) || seconds->asDouble() > kMaxDragSeconds))
        return error = "a drag's \"seconds\" is from 0 to " + std::to_string(static_cast<int>(kMaxDragSeconds)), false;
      break;
    }
    case ScriptAction::Kind::Call: {
      const auto* c = v.find("call");
      if (!c->isString()) return error = "\"call\" needs \"OBJECT/Component.operation\"", false;
      const std::string& s = c->asString();
      const size_t slash = s.rfind('/');
      // Searching for the dot from the last slash lets object names hold dots and slashes: in
      // "A/B.C/Door.open" the slash is at 5 and the dot at 10, giving object "A/B.C", component
      // "Door" and operation "open".
      const size_t dot = s.find('.', slash == std::string::npos ? 0 : slash);
      // Each of the three parts must be non-empty: slash == 0 means no object, dot == slash + 1 no
      // component, and a dot at the very end no operation.
      if (slash == std::string::npos || slash == 0 || dot == std::string::npos || dot == slash + 1 || dot + 1 >= s.size())
        return error = "\"call\" needs \"OBJECT/Component.operation\", got \"" + s + "\"", false;
      if (const auto* a = v.find("args"); a && !a->isArray()) return error = "\"args\" must be an array", false;
      break;
    }
    case ScriptAction::Kind::Text:
      if (!v.find("text")->isString()) return error = "\"text\" needs the typed text as a string", false;
      break;
    case ScriptAction::Kind::FrameTime: {
      const auto* f = v.find("frame");
      // Below a tenth of a millisecond the run's time would hardly move on.
      if (!f->isNumber() || f->asDouble() < 1e-4 || f->asDouble() > 1)
        return error = "\"frame\" is a frame duration in seconds, from 0.0001 to 1", false;
      break;
    }
    case ScriptAction::Kind::Spawn: {
      const auto* name = v.find("spawn");
      if (!name->isString() || name->asString().empty()) return error = "\"spawn\" needs a template name", false;
      if (!isPoint(v.find("at"), 3)) return error = "a spawn needs \"at\": [x, y, z]", false;
      // Runs only after isPoint() has confirmed that "at" exists and holds three numbers, so
      // neither the lookup nor asDouble() needs a test.
      for (const auto& c : v.find("at")->items())
        if (std::abs(c.asDouble()) > kMaxSpawnDistance)
          return error = "a spawn \"at\" lies within " + std::to_string(static_cast<int>(kMaxSpawnDistance)) + " m of the origin", false;
      const auto* count = v.find("count");
      if (count && (!count->isInt() || count->asInt() < 1 || count->asInt() > kMaxSpawnCount))
        return error = "a spawn \"count\" is a whole number from 1 to " + std::to_string(kMaxSpawnCount), false;
      const auto* spacing = v.find("spacing");
      if (spacing && (!spacing->isNumber() || !(spacing->asDouble() > 0) || spacing->asDouble() > 1000))
        return error = "a spawn \"spacing\" is a distance in metres above 0 (at most 1000)", false;
      break;
    }
  }
  const bool pressing = out.kind == ScriptAction::Kind::Press || out.kind == ScriptAction::Kind::Release ||
                        out.kind == ScriptAction::Kind::TapWorld;
  // A "button" on any other action is an error rather than ignored. A world drag takes none
  // because the player always drags with button 0.
  if (const auto* b = v.find("button"); b && (!pressing || !b->isInt() || b->asInt() < 0 || b->asInt() > 2))
    return error = pressing ? "\"button\" is 0, 1 or 2" : "only a press, release or tap_world takes a \"button\"", false;
  // Moved only now: the pointers used in the checks above point into `v`.
  out.data = std::move(v);
  return true;
}

// Appends to `out` without clearing it, and on failure the lines before the bad one stay there.
bool readInputScript(const std::string& path, std::vector<ScriptAction>& out, std::string& error) {
  std::ifstream in(path);
  if (!in) return error = path + ": cannot be read", false;
  std::string text;
  int line = 0;
  double last = 0;
  while (std::getline(in, text)) {
    ++line;
    // Blank lines are skipped but still counted, so the reported numbers match the file. The \r
    // covers files with Windows line ends.
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    ScriptAction a;
    std::string why;
    if (!parseScriptLine(text, line, a, why)) return error = path + ":" + std::to_string(line) + ": " + why, false;
    // Equal times are allowed and keep their file order. The player relies on this order: it stops
    // at the first action that is not yet due, so an earlier time further down would run late.
    if (a.t < last) return error = path + ":" + std::to_string(line) + ": times must not go backwards", false;
    last = a.t;
    out.push_back(std::move(a));
  }
  return true;
}

}  // namespace app
