// The menus read as words: screenshots of the main menu, the level map and the online menu, read
// back by an OCR program (tesseract), name what each button does. Light label text is kept,
// everything else is blanked, so the reading does not depend on the colours behind the labels.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace {

namespace fs = std::filesystem;

int run(const std::string& cmd, std::string& out) {
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveTesseract() {
  std::string out;
  return run("tesseract --version", out) == 0;
}

// Light label text drawn dark on white, twice the size; everything else white. Anti-aliased edges
// keep their shades, which the OCR needs for small text.
engine::Image labelsOnly(const engine::Image& in) {
  engine::Image out;
  out.width = in.width * 2;
  out.height = in.height * 2;
  out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 255);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const uint8_t* p = in.pixel(x / 2, y / 2);
      const int lightest = std::min({p[0], p[1], p[2]});
      const int ink = std::clamp((lightest - 140) * 255 / 90, 0, 255);
      uint8_t* q = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
      q[0] = q[1] = q[2] = static_cast<uint8_t>(255 - ink);
    }
  return out;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class MenuWords : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveTesseract()) GTEST_SKIP() << "tesseract is not installed (scripts/setup installs it)";
    dir_ = fs::temp_directory_path() /
           ("bm_words_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty() && !std::getenv("BM_KEEP_SHOTS")) fs::remove_all(dir_);
  }

  // The words read off a screenshot of `scene`, lower case.
  std::string read(const std::string& scene, const std::string& size, const std::string& extra = "") {
    std::string file = scene;
    std::replace(file.begin(), file.end(), ' ', '_');
    const std::string shot = (dir_ / (file + ".png")).string(), plain = (dir_ / (file + "_labels.png")).string();
    std::string out;
    const std::string args = "--screenshot " + shot + " --scene '" + scene + "' --seconds 0.5 --dt 0.05 --screen " + size +
                             " --prefs " + (dir_ / "p.sqlite").string() + " " + extra;
    const int code = run(std::string(BM_LAUNCHER " ") + BM_BINARY_DIR + "/app/battlements " + args, out);
    EXPECT_EQ(code, 0) << out;
    engine::Image image;
    std::string error;
    EXPECT_TRUE(engine::loadImageFile(shot, image, error)) << error;
    EXPECT_TRUE(engine::savePng(plain, labelsOnly(image), error)) << error;
    std::string words;
    EXPECT_EQ(run("tesseract " + plain + " - --psm 11", words), 0);
    return lower(words);
  }

  fs::path dir_;
};

TEST_F(MenuWords, MainMenuNamesItsButtons) {
  for (const std::string size : {"800x600"}) {
    SCOPED_TRACE(size);
    const std::string words = read("menu", size);
    for (const std::string expected : {"play", "rate the", "more", "privacy", "share", "quit"})
      EXPECT_NE(words.find(expected), std::string::npos) << "'" << expected << "' not in: " << words;
  }
}

// A fresh installation opens the online menu on its name screen; the menu's title stays readable
// above it.
TEST_F(MenuWords, OnlineNameScreenShowsTheTitleAndThePrompt) {
  const std::string words = read("Start Menu", "1280x720");
  for (const std::string expected : {"online battle", "enter your name"})
    EXPECT_NE(words.find(expected), std::string::npos) << "'" << expected << "' not in: " << words;
}

TEST_F(MenuWords, LevelMapShowsHeadingNumbersAndOnlineButton) {
  const std::string words = read("levelselect", "1280x720", "--set SavedLevel1=int:1 --set SavedLevel2=int:1");
  for (const std::string expected : {"choose a level", "online battle", "sweden"})
    EXPECT_NE(words.find(expected), std::string::npos) << "'" << expected << "' not in: " << words;
  // The numbers are read one by one; small misreadings of a few are the OCR's, not the map's.
  std::istringstream tokens(words);
  std::set<std::string> seen;
  for (std::string t; tokens >> t;) seen.insert(t);
  int numbers = 0;
  for (int level = 1; level <= 26; ++level) numbers += seen.count(std::to_string(level)) > 0 ? 1 : 0;
  EXPECT_GE(numbers, 13) << "level numbers read: " << words;
}

}  // namespace
