/*
 * Turns argv into an Options value or a single error message. Each argument is checked by itself
 * as the loop meets it, and rules that tie several options together wait until the loop is done,
 * so the order of the options does not matter to them. The number parsers accept a text only if it
 * is used up to its last character. Nothing is printed here; the caller decides what to do with
 * the error.
 */
#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/net/server_endpoint.h"

namespace app {
namespace {

// A run of at most about four months, and dumps at most a thousand a second: beyond either, the
// frame count overflows or the dump schedule never moves on.
constexpr double kMaxRunSeconds = 1e7;
constexpr double kMinDumpPeriod = 0.001;

// strtod needs a terminated string, which a string_view does not promise, hence the copy. "5s"
// fails because the end pointer stops at the s, and "inf" and "nan" fail the finite test.
bool parseDouble(std::string_view s, double& out) {
  if (s.empty()) return false;
  std::string copy(s);
  char* end = nullptr;
  // The C conversions set errno on a range error but do not clear it on success, so a value left
  // from earlier would make good input fail.
  errno = 0;
  out = std::strtod(copy.c_str(), &end);
  return errno == 0 && end == copy.c_str() + copy.size() && std::isfinite(out);
}

// Whole base-10 numbers only: "1e3" stops at the e and is refused, and a number too large for long
// long sets errno.
bool parseLong(std::string_view s, long long& out) {
  if (s.empty()) return false;
  std::string copy(s);
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(copy.c_str(), &end, 10);
  return errno == 0 && end == copy.c_str() + copy.size();
}

// Splits KEY=TYPE:V at the first '=' and the first ':' after it, so the value may hold more of
// both: "name=string:a:b=c" gives the key "name", the type "string" and the text "a:b=c".
bool parseSet(std::string_view arg, PreferenceSetting& out, std::string& error) {
  const size_t eq = arg.find('=');
  // Without an '=' the colon becomes npos too; searching from npos would find nothing anyway.
  const size_t colon = eq == std::string_view::npos ? eq : arg.find(':', eq);
  if (eq == std::string_view::npos || eq == 0 || colon == std::string_view::npos) {
    error = "--set expects KEY=int:V, KEY=float:V or KEY=string:V, got '" + std::string(arg) + "'";
    return false;
  }
  out.key = std::string(arg.substr(0, eq));
  const std::string_view type = arg.substr(eq + 1, colon - eq - 1);
  const std::string_view text = arg.substr(colon + 1);
  if (type == "int") {
    long long v;
    // parseLong() covers 64 bits, so the narrower range is tested here: 2147483648 parses but is
    // refused.
    if (!parseLong(text, v) || v < INT32_MIN || v > INT32_MAX) {
      error = "--set " + out.key + ": '" + std::string(text) + "' is not a 32-bit integer";
      return false;
    }
    out.value = engine::Value(static_cast<int64_t>(v));
  } else if (type == "float") {
    double v;
    if (!parseDouble(text, v)) {
      error = "--set " + out.key + ": '" + std::string(text) + "' is not a number";
      return false;
    }
    // Stored as a 32-bit float: a finite value past its range would quietly become infinity.
    if (std::isfinite(v) && !std::isfinite(static_cast<float>(v))) {
      error = "--set " + out.key + ": '" + std::string(text) + "' is outside the range of a 32-bit float";
      return false;
    }
    out.value = engine::Value(v);
  } else if (type == "string") {
    // The only type that accepts an empty value, since both number parsers refuse one.
    out.value = engine::Value(std::string(text));
  } else {
    error = "--set " + out.key + ": unknown type '" + std::string(type) + "' (int, float or string)";
    return false;
  }
  return true;
}

}  // namespace

// Plain text that nothing ties to the branches of parseOptions() or the defaults in Options: a new
// option or a changed default has to be entered here by hand.
std::string usage() {
  return R"(usage: battlements [options]

Starts the game in a window. Modes:
  --headless              run without a window or sound (tests, balancing, replays)
  --screenshot PATH       render off-screen and write a PNG of the last frame

Options for every mode:
  --scene NAME            start in this scene (default: the first scene of the build)
  --frames N              stop after N frames            (headless, screenshot)
  --seconds S             stop after S seconds = frames x frame duration
  --dt S                  fixed frame duration (default 1/60)
  --seed N                random seed (default 1)
  --screen WxH            screen size in pixels (default 1280x720)
  --prefs PATH            preference store file (a new path is a fresh installation)
  --set KEY=TYPE:V        write a preference before the scene loads; TYPE is int, float or string
  --input FILE            replay an input script (JSON lines)
  --dump FILE             write world dumps (JSON lines) to FILE
  --dump-at S1,S2,...     dump at these elapsed seconds
  --dump-every S          dump every S seconds
  --print-prefs           print every stored preference as one JSON object at exit
  --frame-stats           print the simulation step's times and peak memory as JSON at exit (headless)
  --realtime              pace the frames to the wall clock (headless), so that network rates hold
  --server HOST:PORT      the room server for online battles (default: one on this machine)
  --assets DIR            asset folder (default: found beside the executable)
Window options:
  --fullscreen            start fullscreen
  --touch                 show the on-screen touch controls
  --record FILE           write what the player did as an input script
  --version               print the version
  --help                  this text
)";
}

// Stops at the first bad argument. --help and --version return at once, so whatever follows them
// is not read and the checks after the loop are skipped; a bad argument before them still wins.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error, bool& help) {
  Options o;
  help = false;
  bool frameLimitSet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Takes the next argument as the value, whatever it begins with, and advances `i` so that the
    // loop does not read it as an option. Call it at most once per option.
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) {
        error = std::string(a) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string_view v;
    if (a == "--help" || a == "-h") {
      help = true;
      return o;
    } else if (a == "--version") {
      o.version = true;
      return o;
    } else if (a == "--headless") {
      // The mode options overwrite each other, so the last one given decides.
      o.mode = Options::Mode::Headless;
    } else if (a == "--screenshot") {
      if (!value(v)) return std::nullopt;
      o.mode = Options::Mode::Screenshot;
      o.screenshotPath = v;
    } else if (a == "--scene") {
      if (!value(v)) return std::nullopt;
      o.scene = v;
    } else if (a == "--frames") {
      long long n;
      if (!value(v)) return std::nullopt;
      if (!parseLong(v, n) || n < 0) {
        error = "--frames expects a whole number of frames, got '" + std::string(v) + "'";
        return std::nullopt;
      }
      // The two limits share one flag because ScriptedRun::run() works towards one target: given
      // both at a fixed duration, the seconds would replace the frames.
      if (frameLimitSet) {
        error = "give --frames or --seconds, not both";
        return std::nullopt;
      }
      frameLimitSet = true;
      o.frames = static_cast<long>(n);
    } else if (a == "--seconds") {
      double s;
      if (!value(v)) return std::nullopt;
      // Bounded so that the frame count it makes always fits.
      if (!parseDouble(v, s) || s < 0 || s > kMaxRunSeconds) {
        error = "--seconds expects a number of seconds from 0 to " + std::to_string(static_cast<long>(kMaxRunSeconds)) +
                ", got '" + std::string(v) + "'";
        return std::nullopt;
      }
      if (frameLimitSet) {
        error = "give --frames or --seconds, not both";
        return std::nullopt;
      }
      frameLimitSet = true;
      o.seconds = s;
    } else if (a == "--dt") {
      double s;
      if (!value(v)) return std::nullopt;
      // Zero has to be refused: ScriptedRun::run() divides the seconds by this value to get its
      // frame count.
      if (!parseDouble(v, s) || s <= 0 || s > 1) {
        error = "--dt expects a frame duration in seconds (0 < dt <= 1), got '" + std::string(v) + "'";
        return std::nullopt;
      }
      o.dt = s;
      // Kept apart from the value so that an explicit --dt equal to the default still overrides
      // the durations recorded in an input script.
      o.dtGiven = true;
    } else if (a == "--seed") {
      long long n;
      if (!value(v)) return std::nullopt;
      if (!parseLong(v, n) || n < 0) {
        error = "--seed expects a non-negative integer, got '" + std::string(v) + "'";
        return std::nullopt;
      }
      o.seed = static_cast<unsigned long long>(n);
    } else if (a == "--screen") {
      if (!value(v)) return std::nullopt;
      // Splits at the first x: "1280x720" gives 1280 and 720. In "1x2x3" the second part is "2x3",
      // which parseLong() refuses.
      const size_t x = v.find('x');
      long long w = 0, h = 0;
      if (x == std::string_view::npos || !parseLong(v.substr(0, x), w) || !parseLong(v.substr(x + 1), h) || w < 16 ||
          h < 16 || w > 16384 || h > 16384) {
        error = "--screen expects WIDTHxHEIGHT in pixels (16 to 16384), got '" + std::string(v) + "'";
        return std::nullopt;
      }
      o.screenWidth = static_cast<int>(w);
      o.screenHeight = static_cast<int>(h);
    } else if (a == "--prefs") {
      if (!value(v)) return std::nullopt;
      o.prefsPath = v;
    } else if (a == "--set") {
      if (!value(v)) return std::nullopt;
      PreferenceSetting s;
      if (!parseSet(v, s, error)) return std::nullopt;
      o.sets.push_back(std::move(s));
    } else if (a == "--input") {
      if (!value(v)) return std::nullopt;
      o.inputFile = v;
    } else if (a == "--dump") {
      if (!value(v)) return std::nullopt;
      o.dumpFile = v;
    } else if (a == "--dump-at") {
      if (!value(v)) return std::nullopt;
      std::string_view rest = v;
      // Takes one time per round: "1,2.5" yields 1 and leaves "2.5", whose missing comma makes the
      // next round the last. An empty entry between two commas is an error. The times may come in
      // any order, as DumpWriter sorts them.
      while (!rest.empty()) {
        const size_t comma = rest.find(',');
        double t;
        if (!parseDouble(rest.substr(0, comma), t) || t < 0) {
          error = "--dump-at expects seconds separated by commas, got '" + std::string(v) + "'";
          return std::nullopt;
        }
        o.dumpAt.push_back(t);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
      }
    } else if (a == "--dump-every") {
      double s;
      if (!value(v)) return std::nullopt;
      if (!parseDouble(v, s) || s < kMinDumpPeriod) {
        error = "--dump-every expects seconds, at least 0.001, got '" + std::string(v) + "'";
        return std::nullopt;
      }
      o.dumpEvery = s;
    } else if (a == "--print-prefs") {
      o.printPrefs = true;
    } else if (a == "--frame-stats") {
      o.frameStats = true;
    } else if (a == "--record") {
      if (!value(v)) return std::nullopt;
      o.recordFile = v;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--realtime") {
      o.realtime = true;
    } else if (a == "--touch") {
      o.touchControls = true;
    } else if (a == "--server") {
      if (!value(v)) return std::nullopt;
      std::string why;
      // Parsed only to report a bad address now; the text itself is what gets stored.
      if (!engine::net::parseServerEndpoint(v, why)) {
        error = "--server: " + why;
        return std::nullopt;
      }
      o.server = v;
    } else if (a == "--assets") {
      if (!value(v)) return std::nullopt;
      o.assetsDir = v;
    } else {
      error = "unknown argument '" + std::string(a) + "' (see --help)";
      return std::nullopt;
    }
  }
  // From here on the rules need the final mode and file names, so they cannot move into the loop,
  // where a later argument could still change them.
  if (o.mode == Options::Mode::Window && !o.dumpFile.empty()) {
    error = "--dump needs --headless or --screenshot";
    return std::nullopt;
  }
  if (o.frameStats && o.mode != Options::Mode::Headless) {
    error = "--frame-stats needs --headless";
    return std::nullopt;
  }
  // A schedule without a file would silently write nothing, because DumpWriter does not open
  // without a file name.
  if ((!o.dumpAt.empty() || o.dumpEvery) && o.dumpFile.empty()) {
    error = "--dump-at and --dump-every need --dump FILE";
    return std::nullopt;
  }
  return o;
}

}  // namespace app
