#include <iostream>

#include "engine/data/json.h"
#include "engine/prefs/preference_store.h"
#include "runners.h"
#include "scripted_run.h"
#include "session.h"

namespace app {
namespace {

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
  if (!options.frames && !options.seconds) {
    std::cerr << "battlements: --headless needs --frames N or --seconds S\n";
    return 2;
  }
  ScriptPlayer player;
  DumpWriter dumps;
  std::string error;
  if (!player.load(options, error) || !dumps.open(options, error)) {
    std::cerr << "battlements: " << error << "\n";
    return 2;
  }
  Session session(options, true);
  if (!session.loadInitialScene()) return 2;
  dumps.dumpIfDue(session, 0);
  runScriptedFrames(options, session, player, [&](double elapsed) { dumps.dumpIfDue(session, elapsed); });

  session.preferences().flush();
  if (options.printPrefs) std::cout << engine::toJson(preferencesJson(session.preferences())) << std::endl;
  return 0;
}

}  // namespace app
