/*
 * Runs the game without a window and reports the result in the exit code. The script and dump file
 * are prepared before the session exists, so a bad script ends the run before any scene loads. The
 * optional JSON reports go to stdout and errors to stderr, which keeps the two apart.
 */
#include <iostream>

#include "engine/data/json.h"
#include "engine/prefs/preference_store.h"
#include "runners.h"
#include "scripted_run.h"
#include "session.h"

namespace app {
namespace {

// Tries int32, then float; whatever remains must be a string, or std::get throws. Numbers are
// widened to the 64-bit types of engine::Value.
engine::Value preferencesJson(engine::PreferenceStore& store) {
  engine::Value out = engine::Value::object();
  for (const auto& e : store.entries()) {
    if (const auto* i = std::get_if<std::int32_t>(&e.value)) out.set(e.key, static_cast<int64_t>(*i));
    else if (const auto* f = std::get_if<float>(&e.value)) out.set(e.key, static_cast<double>(*f));
    else out.set(e.key, std::get<std::string>(e.value));
  }
  return out;
}

}  // namespace

int runHeadless(const Options& options) {
  ScriptedRun scripted(options);
  std::string error;
  if (!scripted.prepare(error)) {
    std::cerr << "battlements: " << error << "\n";
    return 2;
  }
  Session session(options, true);
  if (!session.loadInitialScene()) return 2;
  if (!scripted.run(session, error)) {
    std::cerr << "battlements: " << error << "\n";
    return 2;
  }

  session.preferences().flush();
  if (options.printPrefs) std::cout << engine::toJson(preferencesJson(session.preferences())) << std::endl;
  if (options.frameStats) std::cout << scripted.frameStats().json() << std::endl;
  return 0;
}

}  // namespace app
