// What the preference store has to tell the player shows on screen over every scene, once, for a
// few seconds.
#include "game/menus/preference_notice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/ui_components.h"
#include "menu_world.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own for real preference files, since the faults being tested
// lie in the file system and a store in memory cannot have them.
class PreferenceNoticeTest : public ::testing::Test {
 protected:
  PreferenceNoticeTest() {
    engine::registerUiComponents();
    // mkdtemp writes the chosen name over the six X's in place, so it needs a string it may
    // change.
    std::string pattern = (fs::temp_directory_path() / "bm-notice-XXXXXX").string();
    // ADD_FAILURE, because the ASSERT macros return from the function and cannot be used in a
    // constructor.
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    dir_ = pattern;
  }
  ~PreferenceNoticeTest() override {
    std::error_code ec;
    // The overload with an error code does not throw when removal fails, which matters in a
    // destructor.
    fs::remove_all(dir_, ec);
  }

  fs::path dir_;
  menus_test::MenuWorld world_;
};

TEST_F(PreferenceNoticeTest, TellsThePlayerOnceOverEveryScene) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> spoil;
    const char* expected;
  };
  // The first case fills the file with 8192 bytes that are no database. The second puts a
  // directory with something in it at the file's own path, so no file can be written there.
  const Case cases[] = {
      {"damaged store set aside",
       [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(8192, '\x5a'); }, "damaged"},
      {"saving fails", [](const fs::path& f) { fs::create_directories(f / "in the way"); }, "cannot be saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / c.name / "prefs.sqlite";
    fs::create_directories(file.parent_path());
    c.spoil(file);
    auto store = engine::PreferenceStore::open(file);
    game::PreferenceNotice notice(*store);
    world_.engine().addSystem(&notice);
    world_.frames(1);
    EXPECT_NE(notice.shownText().find(c.expected), std::string::npos) << notice.shownText();

    world_.engine().loadScene("menu");
    // The load is carried out within these frames; the notice is a system of the engine and not an
    // object of the scene, so it has to outlast it.
    world_.frames(2);
    EXPECT_NE(notice.shownText().find(c.expected), std::string::npos) << "still there after a scene load";

    // Turns seconds into frames at 60 a second, with two to spare: a value of 5 would give 302
    // frames.
    world_.frames(static_cast<int>(game::PreferenceNotice::kShowSeconds * 60) + 2);
    EXPECT_EQ(notice.shownText(), "") << "gone after a while";
    // The store's trouble is still there, so another flush could bring the same message up again.
    store->flush();
    world_.frames(2);
    EXPECT_EQ(notice.shownText(), "") << "told once, not at every flush";
  }
}

}  // namespace
