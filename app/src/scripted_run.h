#pragma once
// The scripted frame loop shared by the headless and screenshot modes: an input script fed before
// each frame, fixed or recorded frame durations, and world dumps at the asked times.
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "frame_stats.h"
#include "input_script.h"
#include "options.h"

namespace app {

class Session;

class ScriptPlayer {
 public:
  // False with `error` when the --input script cannot be read.
  bool load(const Options& options, std::string& error);
  // The duration of frame `index`: the recorded one, or the fixed --dt.
  double frameSeconds(long index, double fixed) const;
  bool recordedFrames() const { return recordedFrames_; }
  // False with `error` naming the line of the first spawn whose template is unknown or no unit.
  bool checkTemplates(Session& session, std::string& error) const;
  // Queues every action due by `elapsed` seconds.
  void beforeFrame(Session& session, double elapsed);

 private:
  void apply(const ScriptAction& a, Session& session);

  std::vector<ScriptAction> script_;
  std::vector<double> frameTimes_;
  bool recordedFrames_ = false;
  size_t next_ = 0;
  struct Release {
    engine::Vec2 at;
    int button = 0;
  };
  std::vector<Release> releases_;  // a world tap lifts its finger in the next frame
  // A world drag under way: the pointer is down at `from` and travels to `to` by `ends`.
  struct Drag {
    engine::Vec3 from, to;
    double started = 0, ends = 0;
  };
  std::optional<Drag> drag_;
  // Moves the pointer of the drag under way to where it is at `elapsed`, releasing it at its end.
  void continueDrag(Session& session, double elapsed, bool finish);
};

class DumpWriter {
 public:
  // False with `error` when --dump is given and its file cannot be written.
  bool open(const Options& options, std::string& error);
  // Writes one dump when `elapsed` has reached a --dump-at time or the next --dump-every step.
  void dumpIfDue(Session& session, double elapsed);

 private:
  std::ofstream out_;
  std::vector<double> times_;
  size_t next_ = 0;
  double every_ = 0;
  double nextEvery_ = -1;
};

// One scripted run: checks the options, reads the script, opens the dump file, then plays the frames.
class ScriptedRun {
 public:
  explicit ScriptedRun(const Options& options) : options_(options) {}
  // False with `error` for a run without --frames or --seconds, a bad script or an unwritable dump.
  bool prepare(std::string& error);
  // Plays the frames --frames or --seconds ask for, dumping at the asked times; stops early when
  // the game quits. False with `error`, before the first frame, for a spawn of an unknown template.
  bool run(Session& session, std::string& error);
  // The step times of the frames played, with --frame-stats.
  const FrameStats& frameStats() const { return stats_; }

 private:
  const Options& options_;
  ScriptPlayer player_;
  DumpWriter dumps_;
  FrameStats stats_;
};

}  // namespace app
