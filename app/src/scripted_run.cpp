/*
 * Plays a scripted session frame by frame. ScriptedRun::prepare() reads the script and opens the
 * dump file before there is a session, and run() then repeats the same cycle: queue the input that
 * is due, step the session, advance the elapsed time, write a dump if one is due. ScriptPlayer and
 * DumpWriter each keep a cursor into a time-sorted list that only moves forward, so elapsed time
 * must never go back. Actions that last longer than a frame, such as taps and drags, leave state
 * behind that the next beforeFrame() picks up.
 */
#include "scripted_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/camera/camera.h"
#include "engine/core/binding.h"
#include "engine/core/log.h"
#include "engine/data/json.h"
#include "engine/data/world_dump.h"
#include "engine/input/input.h"
#include "engine/net/net_client.h"
#include "engine/platform/platform.h"
#include "engine/ui/text_input.h"
#include "game/campaign/army_staging.h"
#include "session.h"

namespace app {
namespace {

// Frame times are sums of durations: compare them with a little slack.
constexpr double kEpsilon = 1e-9;

// Indexes without a check: the script reader has already made sure of the number of elements.
engine::Vec2 point(const engine::Value& v) {
  return {static_cast<float>(v[0].asDouble()), static_cast<float>(v[1].asDouble())};
}

engine::Vec3 point3(const engine::Value& v) {
  return {static_cast<float>(v[0].asDouble()), static_cast<float>(v[1].asDouble()), static_cast<float>(v[2].asDouble())};
}

// The script reader lets only five words through, so the fall-through stands for "canceled".
engine::TouchPhase touchPhase(const std::string& s) {
  if (s == "began") return engine::TouchPhase::Began;
  if (s == "moved") return engine::TouchPhase::Moved;
  if (s == "stationary") return engine::TouchPhase::Stationary;
  if (s == "ended") return engine::TouchPhase::Ended;
  return engine::TouchPhase::Canceled;
}

// The networking service as this device sees it: connection, room, master client, players.
engine::Value onlineState(const engine::net::NetClient& client) {
  engine::Value out = engine::Value::object();
  out.set("server", client.serverLabel());
  out.set("connected", client.isConnected());
  out.set("inRoom", client.inRoom());
  out.set("room", client.roomName());
  out.set("isMasterClient", client.isMasterClient());
  out.set("localActor", static_cast<int64_t>(client.localActor()));
  out.set("masterActor", static_cast<int64_t>(client.masterActor()));
  engine::Value players = engine::Value::array();
  for (const engine::net::PlayerInfo& p : client.players()) {
    engine::Value player = engine::Value::object();
    player.set("actor", static_cast<int64_t>(p.actor));
    player.set("nickname", p.nickname);
    players.push(std::move(player));
  }
  out.set("players", std::move(players));
  return out;
}

}  // namespace

// Without an input file the script stays empty and the run simply has no input. The frame
// durations are collected in file order into their own list, where the index is the frame number
// and the times of their lines play no part.
bool ScriptPlayer::load(const Options& options, std::string& error) {
  if (!options.inputFile.empty() && !readInputScript(options.inputFile, script_, error)) return false;
  for (const ScriptAction& a : script_)
    if (a.kind == ScriptAction::Kind::FrameTime) frameTimes_.push_back(a.data.find("frame")->asDouble());
  // A recorded session replays with the frame durations it was played at, unless --dt says otherwise.
  recordedFrames_ = !frameTimes_.empty() && !options.dtGiven;
  return true;
}

// Frames past the end of the recording repeat its last duration: with 3 recorded durations, index
// 5 becomes min(5, 2) = 2. The list is not empty whenever recordedFrames_ is set, so size() - 1
// cannot wrap.
double ScriptPlayer::frameSeconds(long index, double fixed) const {
  if (!recordedFrames_) return fixed;
  return frameTimes_[std::min(static_cast<size_t>(index), frameTimes_.size() - 1)];
}

// Lets a wrong template name end the run before its first frame instead of in the middle. It needs
// the session's world, which is why load() cannot do it.
bool ScriptPlayer::checkTemplates(Session& session, std::string& error) const {
  engine::World& world = session.engine().world();
  for (const ScriptAction& a : script_) {
    if (a.kind != ScriptAction::Kind::Spawn) continue;
    const std::string& name = a.data.find("spawn")->asString();
    const engine::Object* templ = world.findTemplate(name);
    if (!templ || !game::isUnitTemplate(*templ)) {
      error = "input line " + std::to_string(a.line) + ": \"" + name + "\" is " + (templ ? "not a unit template" : "no template");
      return false;
    }
  }
  return true;
}

// The order matters. Buttons held by last frame's taps come up first, then a running drag moves
// on, and only then do new actions apply, so a tap is held down for exactly one step and a second
// tap can press again.
void ScriptPlayer::beforeFrame(Session& session, double elapsed) {
  for (const Release& r : releases_) {
    session.input().queuePointer(r.at);
    session.input().queueMouseButton(r.button, false);
  }
  releases_.clear();
  continueDrag(session, elapsed, false);
  while (next_ < script_.size() && script_[next_].t <= elapsed + kEpsilon) apply(script_[next_++], session);
}

// Moves the running drag to its place at `elapsed` and lets go of the button at its end. With
// `finish` the pointer jumps straight to the end point.
void ScriptPlayer::continueDrag(Session& session, double elapsed, bool finish) {
  if (!drag_) return;
  engine::Camera* cam = engine::Camera::main();
  const bool done = finish || elapsed + kEpsilon >= drag_->ends;
  // Interpolated on the screen, each end projected by the camera as it is now.
  engine::Vec2 at{0, 0};
  if (cam) {
    const engine::Vec3 a = cam->worldToScreenPoint(drag_->from);
    const engine::Vec3 b = cam->worldToScreenPoint(drag_->to);
    const double span = drag_->ends - drag_->started;
    // The share of the way covered: a drag from 2.0 to 4.0 seconds is at 0.5 / 2 = 0.25 when 2.5
    // have elapsed. The last call uses exactly 1, so the drag ends on its target even if the frame
    // comes late, and a span of 0 never reaches the division.
    const float f = done || span <= 0 ? 1.0f : static_cast<float>(std::clamp((elapsed - drag_->started) / span, 0.0, 1.0));
    at = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
    session.input().queuePointer(at);
  }
  if (!done) return;
  // Done even when there is no camera, or the button would stay down for the rest of the run.
  session.input().queueMouseButton(0, false);
  drag_.reset();
}

// Reads the fields without testing them, because parseScriptLine() refuses a line that lacks them;
// only the optional ones are looked up first. Input is merely queued here. Problems that show up
// only now are logged, and the run goes on.
void ScriptPlayer::apply(const ScriptAction& a, Session& session) {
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
      // Projected at the moment of the tap, so the script stays valid when the camera has moved or
      // the screen size differs.
      const engine::Vec3 s = cam->worldToScreenPoint(
          {static_cast<float>(w[0].asDouble()), static_cast<float>(w[1].asDouble()), static_cast<float>(w[2].asDouble())});
      in.queuePointer({s.x, s.y});
      in.queueMouseButton(button(), true);
      // The release waits for the next beforeFrame() and reuses this screen point, so the pointer
      // does not slide if the camera moves in between.
      releases_.push_back({{s.x, s.y}, button()});
      break;
    }
    case ScriptAction::Kind::DragWorld: {
      continueDrag(session, a.t, true);  // one pointer: a drag still under way ends first
      engine::Camera* cam = engine::Camera::main();
      if (!cam) {
        engine::log::warning("input line " + std::to_string(a.line) + ": drag_world without a main camera");
        break;
      }
      const engine::Value& ends = *d.find("drag_world");
      const double seconds = d.find("seconds") ? d.find("seconds")->asDouble() : 0;
      // Timed from the scripted moment, not from the frame that picked it up, so a late frame does
      // not stretch the drag. With 0 seconds the press falls in this frame and the move and
      // release in the next.
      drag_ = Drag{point3(ends[0]), point3(ends[1]), a.t, a.t + seconds};
      const engine::Vec3 s = cam->worldToScreenPoint(drag_->from);
      in.queuePointer({s.x, s.y});
      in.queueMouseButton(0, true);
      break;
    }
    case ScriptAction::Kind::Call: {
      const std::string& s = d.find("call")->asString();
      const size_t slash = s.rfind('/');
      // The same split as in the script reader, which has made sure that both characters are
      // there.
      const size_t dot = s.find('.', slash);
      const std::string objectName = s.substr(0, slash);
      engine::World& world = session.engine().world();
      // The full path goes first; the search by name is only the fallback.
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
    case ScriptAction::Kind::Text: engine::ui::typeText(d.find("text")->asString()); break;
    // Already collected by load(); as an action it does nothing.
    case ScriptAction::Kind::FrameTime: break;
    case ScriptAction::Kind::Spawn: {
      engine::World& world = session.engine().world();
      const engine::Object* templ = world.findTemplate(d.find("spawn")->asString());
      if (!templ) break;  // checked before the first frame
      const auto* count = d.find("count");
      const auto* spacing = d.find("spacing");
      game::stageArmy(world, *templ, point3(*d.find("at")), count ? static_cast<int>(count->asInt()) : 1,
                      spacing ? static_cast<float>(spacing->asDouble()) : 1.0f);
      break;
    }
  }
}

// Without a dump file this succeeds and leaves the stream closed, which dumpIfDue() takes as its
// sign to do nothing.
bool DumpWriter::open(const Options& options, std::string& error) {
  if (options.dumpFile.empty()) return true;
  out_.open(options.dumpFile, std::ios::trunc);
  if (!out_) {
    error = "cannot write the dump file '" + options.dumpFile + "'";
    return false;
  }
  times_ = options.dumpAt;
  std::sort(times_.begin(), times_.end());
  if (options.dumpEvery) {
    every_ = *options.dumpEvery;
    // The first periodic dump comes after one full period, not at 0; a dump of the starting state
    // needs --dump-at 0.
    nextEvery_ = every_;
  }
  return true;
}

void DumpWriter::dumpIfDue(Session& session, double elapsed) {
  if (!out_.is_open()) return;
  bool due = false;
  while (next_ < times_.size() && times_[next_] <= elapsed + kEpsilon) {
    due = true;
    ++next_;
  }
  // A frame that passes several due times writes one dump: with a period of 0.5 and frames of 1
  // second, the first frame uses up 0.5 and 1.0 and the next time is 1.5.
  while (nextEvery_ > 0 && nextEvery_ <= elapsed + kEpsilon) {
    due = true;
    nextEvery_ += every_;
  }
  if (!due) return;
  engine::Value dump = engine::dumpWorld(session.engine(), elapsed);
  dump.set("online", onlineState(session.netClient()));
  out_ << engine::toJson(dump) << "\n";
}

bool ScriptedRun::prepare(std::string& error) {
  if (!options_.frames && !options_.seconds) {
    error = "a scripted run needs --frames N or --seconds S";
    return false;
  }
  // The script is read first, so a bad one leaves an existing dump file alone; opening the file
  // empties it.
  return player_.load(options_, error) && dumps_.open(options_, error);
}

// Call after prepare() and with the scene loaded. Returns false only before the first frame.
bool ScriptedRun::run(Session& session, std::string& error) {
  if (!player_.checkTemplates(session, error)) return false;
  const bool recorded = player_.recordedFrames();
  long frames = options_.frames ? *options_.frames : 0;
  // Rounded, not cut off, as the division may land just below a whole number: 5 seconds at 1/60
  // have to give 300 frames, not 299. Recorded durations vary, so there the loop compares the
  // elapsed time instead.
  if (options_.seconds && !recorded) frames = static_cast<long>(std::llround(*options_.seconds / options_.dt));
  double elapsed = 0;
  if (options_.frameStats) stats_.reserve(static_cast<size_t>(std::max(frames, 0L)));
  const auto wallStart = std::chrono::steady_clock::now();
  // The state before the first step, for a dump time of 0.
  dumps_.dumpIfDue(session, elapsed);
  for (long frame = 0;; ++frame) {
    if (recorded) {
      if (options_.frames && frame >= frames) break;
      if (options_.seconds && elapsed + kEpsilon >= *options_.seconds) break;
    } else if (frame >= frames) {
      break;
    }
    const double dt = player_.frameSeconds(frame, options_.dt);
    // A frame of game time dt starts no earlier than its wall-clock moment.
    if (options_.realtime) std::this_thread::sleep_until(wallStart + std::chrono::duration<double>(elapsed));
    player_.beforeFrame(session, elapsed);
    // Only the step is timed; the queued input, the wall-clock wait and the dumps stay outside the
    // figures.
    const auto before = std::chrono::steady_clock::now();
    session.step(dt);
    if (options_.frameStats)
      stats_.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
    // Elapsed time counts frames, not a running float sum, so dumps land on exact times.
    elapsed = recorded ? elapsed + dt : static_cast<double>(frame + 1) * options_.dt;
    // Comes before the quit test, so a dump due at the end of the last frame is still written.
    dumps_.dumpIfDue(session, elapsed);
    if (engine::Platform::quitRequested()) break;  // the quit menu ends a scripted run too
  }
  return true;
}

}  // namespace app
