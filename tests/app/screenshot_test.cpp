// Screenshots of the battle without a display: the picture is not blank, and the interface is drawn
// where the scene lays it out.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/data/json.h"
#include "engine/render/image.h"

namespace {

namespace fs = std::filesystem;

// Merges stderr into out, so a failing run's messages appear in the test's report. Returns -1 when
// the shell can't be started or doesn't exit normally.
int run(const std::string& args, std::string& out) {
  const std::string cmd = std::string(BM_LAUNCHER " ") + BM_BINARY_DIR + "/app/battlements " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Shot {
  engine::Image image;
  engine::Value dump;  // the world at the screenshot's frame
};

// Runs the real program once per shot, then checks the picture against the world dump of the same
// moment. The process id and test name in the directory keep parallel tests apart.
class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("bm_shot_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Uses EXPECT throughout, since ASSERT can't be used in a function that returns a value; after a
  // failed run the Shot may be empty. The same number of seconds goes to the screenshot and to
  // --dump-at, so that both show one moment.
  Shot take(double seconds, const std::string& script) {
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the program starts.
    std::ofstream(dir_ / "input.jsonl") << script;
    const std::string png = (dir_ / "shot.png").string(), dump = (dir_ / "dump.jsonl").string();
    std::string out;
    const int code = run("--screenshot " + png + " --scene scene1 --seconds " + std::to_string(seconds) +
                             " --dt 0.05 --set CurrentLevel=string:1 --prefs " + (dir_ / "p.sqlite").string() + " --input " +
                             (dir_ / "input.jsonl").string() + " --dump " + dump + " --dump-at " + std::to_string(seconds),
                         out);
    EXPECT_EQ(code, 0) << out;
    Shot shot;
    std::string error;
    EXPECT_TRUE(engine::loadImageFile(png, shot.image, error)) << error;
    std::ifstream in(dump);
    // Keeps only the last line of the dump; with an empty dump, the parse below fails the test.
    std::string line, last;
    while (std::getline(in, line)) last = line;
    EXPECT_TRUE(engine::parseJson(last, shot.dump, error)) << error;
    return shot;
  }

  // The shown object of that name, from the dump.
  static const engine::Value* object(const Shot& s, const std::string& name) {
    // The result points into s.dump, so the Shot has to outlive it. Null means either no such
    // object or one that isn't shown.
    for (const auto& o : s.dump.find("objects")->items())
      if (o.find("name")->asString() == name && o.find("shownInScene")->asBool()) return &o;
    return nullptr;
  }
  // The colour at a screen point counted from the bottom-left, as the interface places things.
  static std::array<int, 3> colourAt(const Shot& s, double x, double y) {
    // Image rows count from the top, so y is flipped: in a picture 720 high, y 0 is row 719. The
    // point has to lie inside the picture.
    const int px = static_cast<int>(x), py = s.image.height - 1 - static_cast<int>(y);
    const uint8_t* p = s.image.pixel(px, py);
    return {p[0], p[1], p[2]};
  }
  static size_t distinctColours(const engine::Image& image) {
    std::map<uint32_t, int> seen;
    // Looks at every seventh pixel, about 131,700 of them at 1280x720, which is plenty to tell a
    // scene from a blank picture.
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4 * 7)
      seen[(image.rgba[i] << 16) | (image.rgba[i + 1] << 8) | image.rgba[i + 2]]++;
    return seen.size();
  }
  static bool near(const std::array<int, 3>& a, const engine::Value& colour, int tolerance) {
    // The dump holds channels from 0 to 1 and the picture from 0 to 255. A channel of 0.5 becomes
    // 127, so a tolerance of 40 accepts 87 to 167; alpha is ignored.
    for (int i = 0; i < 3; ++i)
      if (std::abs(a[static_cast<size_t>(i)] - static_cast<int>(colour[static_cast<size_t>(i)].asDouble() * 255)) > tolerance)
        return false;
    return true;
  }

  fs::path dir_;
};

TEST_F(ScreenshotTest, TheStartPanelShowsItsButtonWhereTheSceneLaysItOut) {
  const Shot s = take(0.5, "");
  // These sizes stop the test at once if they are wrong, since the button's position is used below
  // as pixel coordinates.
  ASSERT_EQ(s.image.width, 1280);
  ASSERT_EQ(s.image.height, 720);
  EXPECT_GT(distinctColours(s.image), 100u) << "a lit battlefield, not a blank picture";
  const engine::Value* start = object(s, "Start button");
  ASSERT_NE(start, nullptr);
  const engine::Value& pos = *start->find("pos");
  const engine::Value& colour = *start->find("components")->find("Image")->find("color");
  // Its face, a little left of the centre where the label is written.
  const double x = pos[0].asDouble() - 0.4 * start->find("components")->find("RectLayout")->find("sizeDelta")->operator[](0).asDouble();
  EXPECT_TRUE(near(colourAt(s, x, pos[1].asDouble()), colour, 40)) << "the start button's face is drawn where it is laid out";
}

TEST_F(ScreenshotTest, ARunningBattleHidesTheStartPanelAndShowsUnits) {
  // The battle starts at 0.1 s and the shot comes at 6 s, which leaves about 118 steps of 0.05 s
  // for enemies to arrive.
  const Shot s = take(6, R"({"t":0.1,"call":"Manager/Manager.startGame","args":[]})" "\n");
  EXPECT_GT(distinctColours(s.image), 100u);
  // Passes for a hidden panel as well as a removed one, since object() finds only what is shown.
  EXPECT_EQ(object(s, "Start button"), nullptr) << "the start panel has gone";
  EXPECT_NE(object(s, "gold text"), nullptr);
  size_t enemies = 0;
  for (const auto& o : s.dump.find("objects")->items())
    if (o.find("tag")->asString() == "Enemy" && o.find("shownInScene")->asBool()) ++enemies;
  EXPECT_GE(enemies, 7u) << "the first enemy group has come";
}

}  // namespace
