#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "engine/camera/camera.h"
#include "engine/core/binding.h"
#include "engine/core/log.h"
#include "engine/data/json.h"
#include "engine/data/world_dump.h"
#include "engine/input/input.h"
#include "engine/prefs/preference_store.h"
#include "input_script.h"
#include "runners.h"
#include "session.h"

namespace app {
namespace {

constexpr double kEpsilon = 1e-9;

engine::Vec2 point(const engine::Value& v) {
  return {static_cast<float>(v[0].asDouble()), static_cast<float>(v[1].asDouble())};
}

engine::TouchPhase touchPhase(const std::string& s) {
  if (s == "began") return engine::TouchPhase::Began;
  if (s == "moved") return engine::TouchPhase::Moved;
  if (s == "stationary") return engine::TouchPhase::Stationary;
  if (s == "ended") return engine::TouchPhase::Ended;
  return engine::TouchPhase::Canceled;
}

// Applies one scripted action before the frame it falls in. Releases of a world tap go to the next
// frame, so the game sees a press and then a release, as from a finger.
void apply(const ScriptAction& a, Session& session, std::vector<engine::Vec2>& releasesNextFrame) {
  engine::InputState& in = session.input();
  const engine::Value& d = a.data;
  const auto button = [&] { return d.find("button") ? static_cast<int>(d.find("button")->asInt()) : 0; };
  switch (a.kind) {
    case ScriptAction::Kind::Press:
      in.queuePointer(point(*d.find("press")));
      in.queueMouseButton(button(), true);
      break;
    case ScriptAction::Kind::Release:
      in.queuePointer(point(*d.find("release")));
      in.queueMouseButton(button(), false);
      break;
    case ScriptAction::Kind::Move: in.queuePointer(point(*d.find("move"))); break;
    case ScriptAction::Kind::Key: in.queueKey(d.find("key")->asString(), d.find("down")->asBool()); break;
    case ScriptAction::Kind::Touch:
      in.queueTouch(d.find("id") ? static_cast<int>(d.find("id")->asInt()) : 0, touchPhase(d.find("phase")->asString()),
                    point(*d.find("touch")));
      break;
    case ScriptAction::Kind::TapWorld: {
      const engine::Value& w = *d.find("tap_world");
      engine::Camera* cam = engine::Camera::main();
      if (!cam) {
        engine::log::warning("input line " + std::to_string(a.line) + ": tap_world without a main camera");
        break;
      }
      const engine::Vec3 s = cam->worldToScreenPoint(
          {static_cast<float>(w[0].asDouble()), static_cast<float>(w[1].asDouble()), static_cast<float>(w[2].asDouble())});
      in.queuePointer({s.x, s.y});
      in.queueMouseButton(0, true);
      releasesNextFrame.push_back({s.x, s.y});
      break;
    }
    case ScriptAction::Kind::Call: {
      const std::string& s = d.find("call")->asString();
      const size_t slash = s.rfind('/');
      const size_t dot = s.find('.', slash);
      const std::string objectName = s.substr(0, slash);
      engine::World& world = session.engine().world();
      engine::Object* target = world.findByPath(objectName);
      if (!target) target = world.findByName(objectName);
      if (!target) {
        engine::log::error("input line " + std::to_string(a.line) + ": no object '" + objectName + "'");
        break;
      }
      std::vector<engine::Value> args;
      if (const auto* list = d.find("args")) args = list->items();
      std::string error;
      if (!engine::invokeOperation(*target, s.substr(slash + 1, dot - slash - 1), s.substr(dot + 1), args, error))
        engine::log::error("input line " + std::to_string(a.line) + ": " + error);
      break;
    }
    case ScriptAction::Kind::FrameTime: break;
  }
}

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
  std::vector<ScriptAction> script;
  std::vector<double> frameTimes;
  if (!options.inputFile.empty()) {
    std::string error;
    if (!readInputScript(options.inputFile, script, error)) {
      std::cerr << "battlements: " << error << "\n";
      return 2;
    }
    for (const auto& a : script)
      if (a.kind == ScriptAction::Kind::FrameTime) frameTimes.push_back(a.data.find("frame")->asDouble());
  }
  // A recorded session replays with the frame durations it was played at, unless --dt says otherwise.
  const bool recordedFrames = !frameTimes.empty() && !options.dtGiven;
  long frames = options.frames ? *options.frames : 0;
  if (options.seconds && !recordedFrames) frames = static_cast<long>(std::llround(*options.seconds / options.dt));

  std::ofstream dump;
  if (!options.dumpFile.empty()) {
    dump.open(options.dumpFile, std::ios::trunc);
    if (!dump) {
      std::cerr << "battlements: cannot write the dump file '" << options.dumpFile << "'\n";
      return 2;
    }
  }

  Session session(options, true);
  if (!session.loadInitialScene()) {
    std::cerr << "battlements: the scene '" << (options.scene.empty() ? "(first of the build)" : options.scene)
              << "' could not be loaded\n";
    return 2;
  }

  std::vector<double> dumpTimes = options.dumpAt;
  std::sort(dumpTimes.begin(), dumpTimes.end());
  size_t nextDump = 0;
  double nextEvery = options.dumpEvery ? *options.dumpEvery : -1;
  auto dumpIfDue = [&](double elapsed) {
    if (!dump) return;
    bool due = false;
    while (nextDump < dumpTimes.size() && dumpTimes[nextDump] <= elapsed + kEpsilon) {
      due = true;
      ++nextDump;
    }
    while (nextEvery > 0 && nextEvery <= elapsed + kEpsilon) {
      due = true;
      nextEvery += *options.dumpEvery;
    }
    if (due) dump << engine::toJson(engine::dumpWorld(session.engine(), elapsed)) << "\n";
  };
  dumpIfDue(0);

  size_t nextAction = 0;
  std::vector<engine::Vec2> releases;
  double elapsed = 0;
  for (long frame = 0;; ++frame) {
    if (recordedFrames) {
      if (options.frames && frame >= frames) break;
      if (options.seconds && elapsed + kEpsilon >= *options.seconds) break;
    } else if (frame >= frames) {
      break;
    }
    const double dt = recordedFrames ? frameTimes[std::min(static_cast<size_t>(frame), frameTimes.size() - 1)] : options.dt;
    for (const engine::Vec2& r : releases) {
      session.input().queuePointer(r);
      session.input().queueMouseButton(0, false);
    }
    releases.clear();
    while (nextAction < script.size() && script[nextAction].t <= elapsed + kEpsilon) apply(script[nextAction++], session, releases);
    session.step(dt);
    elapsed = recordedFrames ? elapsed + dt : static_cast<double>(frame + 1) * options.dt;
    dumpIfDue(elapsed);
  }

  session.preferences().flush();
  if (options.printPrefs) std::cout << engine::toJson(preferencesJson(session.preferences())) << std::endl;
  return 0;
}

}  // namespace app
