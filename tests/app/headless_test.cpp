// Runs the game executable headless, as the test harness and level designers do.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/data/json.h"

namespace {

namespace fs = std::filesystem;

// An exit code of -1 means that the command could not be started or did not exit normally, for
// example because a signal ended it.
struct Result {
  int exitCode;
  std::string out;  // stdout and stderr together
};

// Runs the game through the shell and waits for it to end. The arguments are pasted into the
// command line unquoted, so a value with spaces needs its own quotes, as the "Start Menu" scene
// has below.
Result run(const std::string& args) {
  const std::string cmd = std::string(BM_LAUNCHER " ") + BM_BINARY_DIR + "/app/battlements " + args + " 2>&1";
  Result r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // Called only after the output has been read to its end; closing earlier could cut off a child
  // that is still writing.
  const int status = pclose(p);
  // pclose gives a wait status, not the exit code itself: on Linux an exit with 2 arrives as 512.
  // WEXITSTATUS has a meaning only when WIFEXITED holds.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A file that does not exist gives an empty list, so a run that wrote no dump shows up as a wrong
// count. The newline after the last line adds no empty entry.
std::vector<std::string> lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Gives each test a temporary folder of its own and removes it afterwards, also when the test has
// failed. The process id and the test's name in the folder's name keep tests apart when several
// processes run at once.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("bm_headless_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(HeadlessTest, WritesValidDumpsAtTheAskedTimes) {
  const Result r = run("--headless --seconds 1 --dump " + path("out.jsonl") + " --dump-every 0.5 --prefs " + path("p.sqlite"));
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const auto dumps = lines(dir_ / "out.jsonl");
  // Must stop the test on a mismatch, because the loop uses the same index for the two expected
  // times.
  ASSERT_EQ(dumps.size(), 2u);
  const double expected[] = {0.5, 1.0};
  for (size_t i = 0; i < dumps.size(); ++i) {
    engine::Value v;
    std::string error;
    ASSERT_TRUE(engine::parseJson(dumps[i], v, error)) << error;
    for (const char* key : {"frame", "t", "gameTime", "timeScale", "scene", "statics", "objects"})
      EXPECT_NE(v.find(key), nullptr) << key;
    EXPECT_NEAR(v.find("t")->asDouble(), expected[i], 1e-9);
    // The expected frames are 30 and 60, so without --dt half a second is 30 steps of 1/60 s.
    EXPECT_EQ(v.find("frame")->asInt(), static_cast<int64_t>(30 * (i + 1)));
    EXPECT_EQ(v.find("scene")->asString(), "splash");
    // Asserted first, since the next line takes element 0.
    ASSERT_GT(v.find("objects")->size(), 0u);
    const engine::Value& first = (*v.find("objects"))[0];
    for (const char* key : {"id", "name", "tag", "shown", "parent", "pos", "components"}) EXPECT_NE(first.find(key), nullptr) << key;
  }
}

TEST_F(HeadlessTest, SameSeedFrameDurationAndInputGiveIdenticalDumps) {
  std::ofstream(path("input.jsonl")) << R"({"t":0.1,"press":[640,360],"button":0})" "\n"
                                     << R"({"t":0.2,"release":[640,360],"button":0})" "\n"
                                     << R"({"t":0.3,"key":"space","down":true})" "\n";
  // Everything that may steer the run is fixed here: seed, step, input and dump times. Only the
  // file names differ between the two runs.
  const std::string common = "--headless --seconds 2 --seed 5 --dt 0.02 --input " + path("input.jsonl") + " --dump-every 0.25";
  ASSERT_EQ(run(common + " --prefs " + path("a.sqlite") + " --dump " + path("a.jsonl")).exitCode, 0);
  // Uses a second preferences file, so this run cannot start from anything the first one saved.
  ASSERT_EQ(run(common + " --prefs " + path("b.sqlite") + " --dump " + path("b.jsonl")).exitCode, 0);
  const auto a = lines(dir_ / "a.jsonl"), b = lines(dir_ / "b.jsonl");
  // 2 s with a dump each 0.25 s makes 8. Without this check two empty files would also compare
  // equal.
  ASSERT_EQ(a.size(), 8u);
  EXPECT_EQ(a, b);
}

TEST_F(HeadlessTest, SetWritesBeforeTheSceneAndPrintPrefsShowsEveryKey) {
  const std::string prefs = " --prefs " + path("p.sqlite");
  Result r = run("--headless --frames 1 --set CurrentLevel=string:7 --set gems=int:30 --set volume=float:0.5 --print-prefs" + prefs);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // Compared as text, so the types show: the string 7 is quoted, while the int and the float are
  // bare.
  EXPECT_NE(r.out.find(R"({"CurrentLevel":"7","gems":30,"volume":0.5})"), std::string::npos) << r.out;
  // Sets nothing this time, so the 30 gems can come only from the file the first run left.
  r = run("--headless --frames 1 --print-prefs" + prefs);
  EXPECT_NE(r.out.find(R"("gems":30)"), std::string::npos) << "kept across runs: " << r.out;
}

TEST_F(HeadlessTest, QuittingFromTheQuitMenuEndsTheRun) {
  std::ofstream(path("quit.jsonl")) << R"({"t":0.2,"tap_world":[-4,0,0]})" "\n";
  const Result r = run("--headless --scene quit --seconds 5 --input " + path("quit.jsonl") + " --dump " + path("d.jsonl") +
                       " --dump-every 1 --prefs " + path("p.sqlite"));
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // A full run would dump about once a second for five seconds. No dump at all is fine too, as the
  // tap at 0.2 s may end the run before the first is due.
  EXPECT_LE(lines(dir_ / "d.jsonl").size(), 1u) << "the run ends soon after the tap, not after five seconds";
}

// The screen position of the shown object of that name in the last dump of a file.
std::optional<std::pair<double, double>> shownAt(const fs::path& dump, const std::string& name) {
  // No dump, unreadable JSON and an object that is not shown all give an empty result, so callers
  // assert on it before using the position. With several objects of the same name, the first shown
  // one counts.
  const auto all = lines(dump);
  if (all.empty()) return std::nullopt;
  engine::Value v;
  std::string error;
  if (!engine::parseJson(all.back(), v, error)) return std::nullopt;
  for (const auto& o : v.find("objects")->items())
    if (o.find("name")->asString() == name && o.find("shownInScene")->asBool())
      return std::make_pair(o.find("pos")->operator[](0).asDouble(), o.find("pos")->operator[](1).asDouble());
  return std::nullopt;
}

// Writes two script lines, a finger going down at t and the same finger lifting 0.1 s later at the
// same point: a tap at 0.2 ends at 0.3.
std::string touchTap(double t, std::pair<double, double> at) {
  const std::string p = "[" + std::to_string(at.first) + "," + std::to_string(at.second) + "]";
  return R"({"t":)" + std::to_string(t) + R"(,"touch":)" + p + R"(,"id":0,"phase":"began"})" "\n" + R"({"t":)" +
         std::to_string(t + 0.1) + R"(,"touch":)" + p + R"(,"id":0,"phase":"ended"})" "\n";
}

// Works in three runs, each starting the scene afresh, because the script needs screen positions
// that only a dump can tell. The first run finds the start button, the second taps it and finds
// the first troop's button, and the third replays both taps and then deploys.
TEST_F(HeadlessTest, TheBattleStartsAndTroopsDeployByTouchAlone) {
  const std::string common = "--headless --scene scene1 --touch --set CurrentLevel=string:1 --prefs " + path("p.sqlite");
  ASSERT_EQ(run(common + " --frames 2 --dump " + path("a.jsonl") + " --dump-at 0.03").exitCode, 0);  // after a layout pass
  const auto start = shownAt(dir_ / "a.jsonl", "Start button");
  ASSERT_TRUE(start);
  std::ofstream(path("started.jsonl")) << touchTap(0.2, *start);
  ASSERT_EQ(run(common + " --seconds 1 --input " + path("started.jsonl") + " --dump " + path("b.jsonl") + " --dump-at 1").exitCode, 0);
  // The deploy button is looked up by its object name, "0".
  const auto firstTroop = shownAt(dir_ / "b.jsonl", "0");
  ASSERT_TRUE(firstTroop) << "deploy buttons appear once the battle starts";
  // Starts the battle at 0.2 s, picks the troop at 1.0 s and taps the field at 1.5 s and 2.0 s.
  // The troop is picked once for both field taps.
  std::ofstream(path("battle.jsonl")) << touchTap(0.2, *start) << touchTap(1.0, *firstTroop) << touchTap(1.5, {400, 330})
                                      << touchTap(2.0, {420, 300});
  ASSERT_EQ(run(common + " --seconds 4 --input " + path("battle.jsonl") + " --dump " + path("c.jsonl") + " --dump-at 4").exitCode, 0);
  engine::Value v;
  std::string error;
  ASSERT_TRUE(engine::parseJson(lines(dir_ / "c.jsonl").back(), v, error));
  int knights = 0;
  // Counts by tag and by being shown, so a hidden object with the same tag is left out.
  for (const auto& o : v.find("objects")->items())
    if (o.find("tag")->asString() == "Knight" && o.find("shownInScene")->asBool()) ++knights;
  EXPECT_EQ(knights, 2) << "two taps on the field, two troops";
}

TEST_F(HeadlessTest, BadInputAndBadArgumentsExitWithTwoAndAReason) {
  std::ofstream(path("bad.jsonl")) << R"({"t":0,"move":[1,2]})" "\n" << R"({"t":1,"press":[1]})" "\n";
  Result r = run("--headless --frames 10 --input " + path("bad.jsonl") + " --prefs " + path("p.sqlite"));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.out.find("bad.jsonl:2: a press or release needs [x, y]"), std::string::npos) << r.out;
  r = run("--headless --frames 1 --scene nowhere --prefs " + path("p.sqlite"));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.out.find("nowhere"), std::string::npos) << r.out;
  r = run("--headless --frames x");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.out.find("--frames"), std::string::npos);
  // Asking for a headless run and giving nothing else is refused as well.
  r = run("--headless");
  EXPECT_EQ(r.exitCode, 2);
  std::ofstream(path("badtext.jsonl")) << R"({"t":0,"text":7})" "\n";
  r = run("--headless --frames 10 --input " + path("badtext.jsonl") + " --prefs " + path("p.sqlite"));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.out.find("badtext.jsonl:1: \"text\" needs the typed text as a string"), std::string::npos) << r.out;
}

TEST_F(HeadlessTest, WorldDragsAndButtonsThatMeanNothingAreRefused) {
  // Pairs one script line with a part of the message it must bring. The drags fail in turn for a
  // missing end point, a short coordinate list, a flat list and a duration below or above the
  // range; the last two lines misuse the button.
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {R"({"t":0,"drag_world":[[0,0,0]]})", "drag_world needs [[x, y, z], [x, y, z]]"},
      {R"({"t":0,"drag_world":[[0,0,0],[1,0]]})", "drag_world needs [[x, y, z], [x, y, z]]"},
      {R"({"t":0,"drag_world":[0,0,0]})", "drag_world needs [[x, y, z], [x, y, z]]"},
      {R"({"t":0,"drag_world":[[0,0,0],[1,0,1]],"seconds":-1})", "a drag's \"seconds\" is from 0 to 60"},
      {R"({"t":0,"drag_world":[[0,0,0],[1,0,1]],"seconds":1e9})", "a drag's \"seconds\" is from 0 to 60"},
      {R"({"t":0,"tap_world":[0,0,0],"button":3})", "\"button\" is 0, 1 or 2"},
      {R"({"t":0,"key":"s","down":true,"button":1})", "only a press, release or tap_world takes a \"button\""},
  };
  for (const auto& c : cases) {
    // Opening the stream truncates the file, so each run sees its own case alone.
    std::ofstream(path("drag.jsonl")) << c.line << "\n";
    const Result r = run("--headless --frames 5 --input " + path("drag.jsonl") + " --prefs " + path("p.sqlite"));
    EXPECT_EQ(r.exitCode, 2) << c.line;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.line << ": " << r.out.substr(0, 500);
  }
  // A drag still under way when the run ends, and one started before the last has ended, are fine.
  std::ofstream(path("drag.jsonl")) << R"({"t":0.1,"drag_world":[[-20,0,-5],[-10,0,5]],"seconds":0.5})" "\n"
                                    << R"({"t":0.2,"drag_world":[[-20,0,-5],[-10,0,5]],"seconds":30})" "\n";
  // The first drag lasts from 0.1 s to 0.6 s. The second starts at 0.2 s, inside the first, and
  // would last until 30.2 s, while the run ends at 1 s.
  const Result r = run("--headless --scene scene1 --set CurrentLevel=string:1 --seconds 1 --input " + path("drag.jsonl") +
                       " --prefs " + path("p.sqlite"));
  EXPECT_EQ(r.exitCode, 0) << r.out;
}

TEST_F(HeadlessTest, TypedTextFillsTheOnlineMenusNameAndTheDumpShowsTheOnlineState) {
  // Clicks one point, types the name and then clicks another point, all before the run ends at 1 s
  // and prints the preferences.
  std::ofstream(path("name.jsonl")) << R"({"t":0.2,"press":[640,360]})" "\n"
                                    << R"({"t":0.25,"release":[640,360]})" "\n"
                                    << R"({"t":0.4,"text":"Alice"})" "\n"
                                    << R"({"t":0.6,"press":[640,280]})" "\n"
                                    << R"({"t":0.65,"release":[640,280]})" "\n";
  Result r = run("--headless --scene \"Start Menu\" --seconds 1 --input " + path("name.jsonl") + " --dump " +
                 path("d.jsonl") + " --dump-at 1 --print-prefs --prefs " + path("p.sqlite"));
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find(R"("Username":"Alice")"), std::string::npos) << r.out;
  std::ifstream in(path("d.jsonl"));
  std::string line;
  std::getline(in, line);
  // Matched as raw text, so the order of the keys counts as well as their values. Only the dump's
  // first line is needed, as a single dump time was asked for.
  EXPECT_NE(line.find(R"("online":{"server":"this machine, port 47810","connected":false,"inRoom":false)"),
            std::string::npos)
      << line.substr(0, 300);
}

TEST_F(HeadlessTest, ScriptLinesThatWouldHangOrCrashTheRunAreRefused) {
  // Taken as a frame's length, 1e-300 s would need about 1e300 frames to fill the one second asked
  // for. The 20000 nested brackets would take a recursive reader just as deep into its stack.
  const struct {
    std::string line;
    const char* says;
  } cases[] = {
      {R"({"t":0,"frame":1e-300})", "from 0.0001 to 1"},
      {R"({"t":0,"press":)" + std::string(20000, '[') + std::string(20000, ']') + "}", "nested deeper than"},
  };
  for (const auto& c : cases) {
    std::ofstream(path("hostile.jsonl")) << c.line << "\n";
    const Result r = run("--headless --seconds 1 --input " + path("hostile.jsonl") + " --prefs " + path("p.sqlite"));
    // Names the case by its expected message, since one of the lines is more than 40000 characters
    // long.
    EXPECT_EQ(r.exitCode, 2) << c.says;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out.substr(0, 500);
  }
}

}  // namespace

namespace {

// The units of one side in a dump line, and the statics.
struct Side {
  std::vector<engine::Value> units;
  engine::Value statics;
};
// Collects the objects that have both the tag and a Character component, so other objects with the
// same tag do not count as units. An unreadable line gives an empty side, which the callers'
// checks on the number of units then catch.
Side side(const std::string& dumpLine, const std::string& tag) {
  engine::Value v;
  std::string error;
  Side s;
  if (!engine::parseJson(dumpLine, v, error)) return s;
  // The statics belong to the whole dump, so they are the same whichever tag is asked for.
  s.statics = *v.find("statics");
  for (const auto& o : v.find("objects")->items())
    if (o.find("tag")->asString() == tag && o.find("components")->find("Character")) s.units.push_back(o);
  return s;
}

// Turns an object's id, such as a unit's "parent", into its name within the same dump line. Gives
// an empty string when the id is not there or the line cannot be read.
std::string nameOf(const std::string& dumpLine, int64_t id) {
  engine::Value v;
  std::string error;
  if (!engine::parseJson(dumpLine, v, error)) return {};
  for (const auto& o : v.find("objects")->items())
    if (o.find("id")->asInt() == id) return o.find("name")->asString();
  return {};
}

TEST_F(HeadlessTest, SpawnLinesThatCannotStageAnArmyExitWithTwoAndSayWhy) {
  struct Case {
    const char* line;
    const char* says;
  };
  // The counts lie just outside the allowed range on both sides, 0 and 100001, or between whole
  // numbers, 2.5. "Nobody" does not exist as a template, while "Rock" does but is no unit, and
  // each has its own message.
  const Case cases[] = {
      {R"({"t":0,"spawn":"Nobody","at":[0,0,0],"count":3})", "\"Nobody\" is no template"},
      {R"({"t":0,"spawn":"Rock","at":[0,0,0]})", "\"Rock\" is not a unit template"},
      {R"({"t":0,"spawn":"Swordsman","at":[0,0,0],"count":100001})", "whole number from 1 to 100000"},
      {R"({"t":0,"spawn":"Swordsman","at":[0,0,0],"count":0})", "whole number from 1 to 100000"},
      {R"({"t":0,"spawn":"Swordsman","at":[0,0,0],"count":2.5})", "whole number from 1 to 100000"},
      {R"({"t":0,"spawn":"Swordsman","at":[0,0,0],"spacing":0})", "\"spacing\""},
      {R"({"t":0,"spawn":"Swordsman","at":[0,0]})", "\"at\": [x, y, z]"},
      {R"({"t":0,"spawn":"Swordsman","at":[1e9,0,0]})", "within 100000 m"},
      {R"({"t":0,"spawn":"","at":[0,0,0]})", "needs a template name"},
  };
  for (const Case& c : cases) {
    // Adds the script line to each failure inside the loop, which would otherwise not tell the
    // cases apart.
    SCOPED_TRACE(c.line);
    std::ofstream(path("army.jsonl"), std::ios::trunc) << c.line << "\n";
    const Result r = run("--headless --scene scene1 --frames 2 --input " + path("army.jsonl") + " --prefs " + path("p.sqlite"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

TEST_F(HeadlessTest, StagedArmiesStandInGridsUnderTheirSidesAndFight) {
  std::ofstream(path("army.jsonl")) << R"({"t":0.2,"call":"Manager/Manager.startGame","args":[]})" "\n"
                                    << R"({"t":1.0,"spawn":"Swordsman","at":[-4,0,0],"count":30,"spacing":1.2})" "\n"
                                    << R"({"t":1.0,"spawn":"Enemy swordsman","at":[4,0,0],"count":30,"spacing":1.2})" "\n";
  // The first dump, at 1.02 s, comes right after the armies appear at 1.0 s, while they still
  // stand in their grid. The second, at 12 s, shows how the fight went.
  const Result r = run("--headless --scene scene1 --set CurrentLevel=string:1 --seconds 12 --input " + path("army.jsonl") +
                       " --dump " + path("d.jsonl") + " --dump-at 1.02,12 --prefs " + path("p.sqlite"));
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const auto dumps = lines(dir_ / "d.jsonl");
  ASSERT_EQ(dumps.size(), 2u);
  const Side knights = side(dumps[0], "Knight"), enemies = side(dumps[0], "Enemy");
  // Stops here on a wrong count, because the checks below index the first unit of each side.
  ASSERT_EQ(knights.units.size(), 30u);
  ASSERT_EQ(enemies.units.size(), 30u);
  // 30 in a grid of 6 columns and 5 rows, 1.2 m apart, centred at the point.
  double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
  for (const auto& u : knights.units) {
    minX = std::min(minX, u.find("pos")->operator[](0).asDouble());
    maxX = std::max(maxX, u.find("pos")->operator[](0).asDouble());
    minZ = std::min(minZ, u.find("pos")->operator[](2).asDouble());
    maxZ = std::max(maxZ, u.find("pos")->operator[](2).asDouble());
  }
  EXPECT_NEAR((minX + maxX) / 2, -4, 0.3);
  EXPECT_NEAR((minZ + maxZ) / 2, 0, 0.3);
  // Six units along z have five gaps of 1.2 m, so 6 m in all; five along x have four gaps, so 4.8
  // m. The tolerance is a quarter of a gap, so a missing row or column still fails.
  EXPECT_NEAR(maxZ - minZ, 5 * 1.2, 0.3);
  EXPECT_NEAR(maxX - minX, 4 * 1.2, 0.3);
  // The parent is stored as an id and is compared by name.
  EXPECT_EQ(nameOf(dumps[0], knights.units[0].find("parent")->asInt()), "Characters");
  EXPECT_EQ(nameOf(dumps[0], enemies.units[0].find("parent")->asInt()), "Enemies");
  // An integer here means that the knight already has a target in the first dump.
  for (const auto& u : knights.units) EXPECT_TRUE(u.find("components")->find("Character")->find("currentTarget")->isInt());

  const Side later = side(dumps[1], "Enemy");
  const int64_t killed = later.statics.find("Manager.enemiesKilled")->asInt();
  EXPECT_GT(killed, 5) << "the armies fight";
  // The gold is compared between the two dumps, so the test does not depend on the starting amount
  // or on what one kill pays.
  EXPECT_GT(later.statics.find("CharacterManager.gold")->asInt(), knights.statics.find("CharacterManager.gold")->asInt())
      << "kills pay as in play";
}

TEST_F(HeadlessTest, AStagedTroopMarchesAndFightsAsADeployedOne) {
  // Both runs share this opening: the battle starts at 0.2 s and four enemies appear at 1.0 s.
  // They then differ only in how the one troop arrives at the same point at 2.0 s, by selecting
  // and tapping or by a spawn line.
  const std::string start = R"({"t":0.2,"call":"Manager/Manager.startGame","args":[]})" "\n"
                            R"({"t":1.0,"spawn":"Enemy swordsman","at":[-10,0,0],"count":4,"spacing":1})" "\n";
  std::ofstream(path("deployed.jsonl")) << start << R"({"t":1.5,"call":"Manager/CharacterManager.selectUnit","args":[0]})" "\n"
                                        << R"({"t":2.0,"tap_world":[-30,0,0]})" "\n";
  std::ofstream(path("staged.jsonl")) << start << R"({"t":2.0,"spawn":"Swordsman","at":[-30,0,0]})" "\n";
  // The dump at 2.1 s catches the troop just after it arrives, before the fight can change its
  // values. Each run is given its own preferences file, so the first leaves nothing for the
  // second.
  const std::string common = "--headless --scene scene1 --set CurrentLevel=string:1 --seconds 14 --dump-at 2.1,14 --prefs ";
  ASSERT_EQ(run(common + path("p1.sqlite") + " --input " + path("deployed.jsonl") + " --dump " + path("a.jsonl")).exitCode, 0);
  ASSERT_EQ(run(common + path("p2.sqlite") + " --input " + path("staged.jsonl") + " --dump " + path("b.jsonl")).exitCode, 0);
  const auto a = lines(dir_ / "a.jsonl"), b = lines(dir_ / "b.jsonl");
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  const Side deployed = side(a[0], "Knight"), staged = side(b[0], "Knight");
  ASSERT_EQ(deployed.units.size(), 1u);
  ASSERT_EQ(staged.units.size(), 1u);
  // Compares the parents' names, not their ids, as the two runs may number their objects
  // differently.
  EXPECT_EQ(nameOf(a[0], deployed.units[0].find("parent")->asInt()), nameOf(b[0], staged.units[0].find("parent")->asInt()));
  for (const char* field : {"lives", "damage", "attackTag", "attackCastleTag", "minAttackDistance"})
    EXPECT_EQ(engine::toJson(*deployed.units[0].find("components")->find("Character")->find(field)),
              engine::toJson(*staged.units[0].find("components")->find("Character")->find(field)))
        << field;
  // Both meet the same enemies: the same kills and a similar fight after twelve seconds.
  const Side deployedLater = side(a[1], "Enemy"), stagedLater = side(b[1], "Enemy");
  EXPECT_EQ(deployedLater.statics.find("Manager.enemiesKilled")->asInt(), stagedLater.statics.find("Manager.enemiesKilled")->asInt());
  // Equal counts alone would also hold if neither troop had fought, so at least one kill is
  // required.
  EXPECT_GT(stagedLater.statics.find("Manager.enemiesKilled")->asInt(), 0);
  EXPECT_EQ(deployedLater.units.size(), stagedLater.units.size());
}

TEST_F(HeadlessTest, FrameStatsPrintOneJsonLineOfStepTimesAndPeakMemory) {
  const Result r = run("--headless --scene splash --frames 30 --frame-stats --prefs " + path("p.sqlite"));
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // The statistics share the captured output with the log, so the line is found by how it begins.
  const size_t at = r.out.find("{\"frame_stats\"");
  ASSERT_NE(at, std::string::npos) << r.out;
  engine::Value v;
  std::string error;
  // Cuts from the marker up to the end of its line. If no newline follows, the length is larger
  // than what is left and substr takes the rest.
  ASSERT_TRUE(engine::parseJson(r.out.substr(at, r.out.find('\n', at) - at), v, error)) << error;
  const engine::Value& s = *v.find("frame_stats");
  EXPECT_EQ(s.find("frames")->asInt(), 30);
  const engine::Value& ms = *s.find("step_ms");
  EXPECT_GT(ms.find("median")->asDouble(), 0);
  // Checks only the order of the three figures, which holds on a fast machine and a slow one, and
  // not any time limit.
  EXPECT_LE(ms.find("median")->asDouble(), ms.find("p95")->asDouble());
  EXPECT_LE(ms.find("p95")->asDouble(), ms.find("max")->asDouble());
  EXPECT_GT(s.find("peak_rss_mb")->asDouble(), 1);

  // Without --headless the same option is refused, here beside a screenshot run.
  EXPECT_EQ(run("--screenshot " + path("s.png") + " --frames 1 --frame-stats").exitCode, 2) << "a headless option";
}

}  // namespace
