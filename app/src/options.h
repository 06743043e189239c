#pragma once
// Command-line options of the game executable.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/value.h"

namespace app {

struct PreferenceSetting {
  std::string key;
  engine::Value value;  // Int, Float or String
};

struct Options {
  enum class Mode { Window, Headless, Screenshot };
  Mode mode = Mode::Window;
  std::string scene;  // empty: the first scene of the build
  std::optional<long> frames;
  std::optional<double> seconds;
  double dt = 1.0 / 60.0;
  bool dtGiven = false;
  bool realtime = false;  // headless frames wait for the wall clock to reach them
  unsigned long long seed = 1;
  int screenWidth = 1280;
  int screenHeight = 720;
  std::string prefsPath;  // empty: the user's data directory
  std::vector<PreferenceSetting> sets;
  std::string inputFile;
  std::string dumpFile;
  std::vector<double> dumpAt;
  std::optional<double> dumpEvery;
  bool printPrefs = false;
  bool frameStats = false;
  std::string screenshotPath;
  std::string recordFile;
  bool fullscreen = false;
  bool touchControls = false;
  std::string server;  // HOST:PORT; empty: the embedded default
  std::string assetsDir;  // empty: found next to the executable or in the source tree
  bool version = false;   // print the version and exit
};

// Parses argv; on a bad argument returns nothing and sets `error` (the caller prints it and exits 2).
// `--help` sets `help`.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error, bool& help);
std::string usage();

}  // namespace app
