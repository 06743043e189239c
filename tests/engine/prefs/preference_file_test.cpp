// The file behind the store: damaged files are set aside and reported, unusable places leave the
// store working in memory, a lock held elsewhere delays writes without losing them.
#include <gtest/gtest.h>
#include <sqlite3.h>  // tests may reach past the module's public header to build bad files
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "prefs_test_support.h"

namespace {

using engine::PreferenceEntry;
using engine::PreferenceStore;
using prefs_test::LogCapture;
using prefs_test::readBytes;
using prefs_test::TempDir;
using prefs_test::writeBytes;

namespace fs = std::filesystem;

std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xff);
  return s;
}

// Runs SQL on a raw connection to `file`, failing the test on error.
void rawExec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

class PreferenceFileTest : public ::testing::Test {
 protected:
  // The set-aside files in the directory ("prefs.sqlite.damaged-..."), without their -wal and
  // -journal companions unless asked.
  std::vector<std::string> asideNames(bool withCompanions = false) const {
    std::vector<std::string> result;
    for (const std::string& name : dir_.names()) {
      const bool companion = name.ends_with("-wal") || name.ends_with("-journal");
      if (name.starts_with("prefs.sqlite.damaged-") && (withCompanions || !companion)) result.push_back(name);
    }
    return result;
  }

  // Opens a damaged file and checks what every damaged file must give: one error naming the file
  // and where it went, the old bytes kept aside, and a fresh working store in its place.
  void expectSetAsideAndFresh(const std::string& originalBytes) {
    log_.clear();
    auto store = PreferenceStore::open(file_);
    ASSERT_TRUE(store->isPersistent());
    EXPECT_TRUE(store->entries().empty());
    const auto errors = log_.errors();
    ASSERT_EQ(errors.size(), 1u) << "expected exactly one error";
    EXPECT_NE(errors[0].find(file_.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("damaged"), std::string::npos) << errors[0];
    const auto aside = asideNames();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(errors[0].find(aside[0]), std::string::npos) << errors[0];
    EXPECT_EQ(readBytes(dir_ / aside[0]), originalBytes);
    const auto notices = store->takeNotices();
    ASSERT_EQ(notices.size(), 1u) << "the player is told once";
    EXPECT_NE(notices[0].find(aside[0]), std::string::npos) << notices[0];
    EXPECT_TRUE(store->takeNotices().empty());

    store->setInt("gems", 12);
    store.reset();
    log_.clear();
    store = PreferenceStore::open(file_);
    EXPECT_EQ(store->getInt("gems"), 12);
    EXPECT_EQ(log_.count(), 0u) << "the fresh file must open cleanly";
  }

  TempDir dir_;
  fs::path file_ = dir_ / "prefs.sqlite";
  LogCapture log_;
};

TEST_F(PreferenceFileTest, GarbageBytesAreSetAside) {
  const std::string garbage = randomBytes(8192, 1);
  writeBytes(file_, garbage);
  expectSetAsideAndFresh(garbage);
}

TEST_F(PreferenceFileTest, ATextFileIsSetAside) {
  const std::string text = "gems=500\nUsername=Ada\n";
  writeBytes(file_, text);
  expectSetAsideAndFresh(text);
}

TEST_F(PreferenceFileTest, AnSqliteHeaderOverGarbageIsSetAside) {
  std::string bytes = std::string("SQLite format 3", 16) + randomBytes(4096 - 16, 2);
  writeBytes(file_, bytes);
  expectSetAsideAndFresh(bytes);
}

// A store big enough to span many pages, closed so that everything is in the main file.
void writeLargeStore(const fs::path& file) {
  auto store = PreferenceStore::open(file);
  for (int i = 0; i < 400; ++i)
    store->setString("key" + std::to_string(i), std::string(300, static_cast<char>('a' + i % 26)));
  store.reset();
  ASSERT_FALSE(fs::exists(fs::path(file.string() + "-wal"))) << "closing checkpoints and removes the -wal";
}

TEST_F(PreferenceFileTest, ATruncatedDatabaseIsSetAside) {
  writeLargeStore(file_);
  const auto size = fs::file_size(file_);
  ASSERT_GT(size, 40000u);
  fs::resize_file(file_, size / 2);
  expectSetAsideAndFresh(readBytes(file_));
}

TEST_F(PreferenceFileTest, ADatabaseCutInsideItsHeaderIsSetAside) {
  writeLargeStore(file_);
  fs::resize_file(file_, 60);
  expectSetAsideAndFresh(readBytes(file_));
}

TEST_F(PreferenceFileTest, ADatabaseWithAPageOverwrittenIsSetAside) {
  writeLargeStore(file_);
  std::string bytes = readBytes(file_);
  const std::string noise = randomBytes(4096, 3);
  bytes.replace(8 * 4096, 4096, noise);  // one page in the middle of the table
  writeBytes(file_, bytes);
  expectSetAsideAndFresh(bytes);
}

TEST_F(PreferenceFileTest, AForeignDatabaseIsSetAside) {
  rawExec(file_, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('Ada', 3);");
  expectSetAsideAndFresh(readBytes(file_));
}

TEST_F(PreferenceFileTest, AnotherSchemaVersionIsSetAside) {
  { PreferenceStore::open(file_)->setInt("gems", 1); }
  rawExec(file_, "PRAGMA user_version = 2;");
  expectSetAsideAndFresh(readBytes(file_));
}

TEST_F(PreferenceFileTest, AnotherTableLayoutIsSetAside) {
  rawExec(file_,
          "CREATE TABLE prefs (key TEXT PRIMARY KEY, value); PRAGMA application_id = 1114926160; "
          "PRAGMA user_version = 1;");
  expectSetAsideAndFresh(readBytes(file_));
}

TEST_F(PreferenceFileTest, ARowThatBreaksItsTypeIsSetAside) {
  { PreferenceStore::open(file_)->setInt("gems", 1); }
  rawExec(file_, "PRAGMA ignore_check_constraints = ON; INSERT INTO prefs VALUES ('bad', 0, 'text');");
  expectSetAsideAndFresh(readBytes(file_));
}

TEST_F(PreferenceFileTest, AnEmptyFileIsAFreshStore) {
  writeBytes(file_, "");
  auto store = PreferenceStore::open(file_);
  EXPECT_TRUE(store->isPersistent());
  EXPECT_EQ(log_.count(), 0u);
  EXPECT_TRUE(asideNames().empty());
  store->setInt("gems", 2);
  store.reset();
  EXPECT_EQ(PreferenceStore::open(file_)->getInt("gems"), 2);
}

TEST_F(PreferenceFileTest, TheWriteAheadLogMovesAsideWithItsFile) {
  const std::string garbage = randomBytes(4096, 4);
  const std::string wal = randomBytes(5000, 5);
  writeBytes(file_, garbage);
  writeBytes(dir_ / "prefs.sqlite-wal", wal);
  writeBytes(dir_ / "prefs.sqlite-shm", randomBytes(32768, 6));
  expectSetAsideAndFresh(garbage);
  const auto aside = asideNames(true);
  ASSERT_EQ(aside.size(), 2u);  // the file and its -wal
  EXPECT_EQ(aside[1], aside[0] + "-wal");
  EXPECT_EQ(readBytes(dir_ / aside[1]), wal);
}

TEST_F(PreferenceFileTest, DamageTwiceInOneSecondKeepsBothCopies) {
  const std::string first = randomBytes(1000, 7);
  const std::string second = randomBytes(1000, 8);
  writeBytes(file_, first);
  PreferenceStore::open(file_).reset();
  fs::remove(dir_ / "prefs.sqlite-wal");
  writeBytes(file_, second);
  PreferenceStore::open(file_).reset();
  const auto aside = asideNames();
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents = {readBytes(dir_ / aside[0]), readBytes(dir_ / aside[1])};
  std::sort(contents.begin(), contents.end());
  std::vector<std::string> expected = {first, second};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(contents, expected);
}

TEST_F(PreferenceFileTest, AnUncreatableDirectoryKeepsValuesInMemory) {
  writeBytes(dir_ / "not-a-dir", "a plain file");
  const fs::path file = dir_ / "not-a-dir" / "battlements" / "prefs.sqlite";
  auto store = PreferenceStore::open(file);
  EXPECT_FALSE(store->isPersistent());
  store->setInt("gems", 9);
  store->setString("Username", "Ada");
  EXPECT_EQ(store->getInt("gems"), 9);
  EXPECT_EQ(store->getString("Username"), "Ada");
  for (int frame = 0; frame < 10; ++frame) EXPECT_FALSE(store->flush());
  store.reset();
  const auto errors = log_.errors();
  ASSERT_EQ(errors.size(), 1u) << "reported once, not at every flush";
  EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("memory"), std::string::npos) << errors[0];
  EXPECT_EQ(log_.count(), 1u);
  EXPECT_EQ(readBytes(dir_ / "not-a-dir"), "a plain file");
}

TEST_F(PreferenceFileTest, ADirectoryInTheWayIsLeftAlone) {
  fs::create_directories(file_ / "inside");
  auto store = PreferenceStore::open(file_);
  EXPECT_FALSE(store->isPersistent());
  store->setInt("gems", 1);
  EXPECT_EQ(store->getInt("gems"), 1);
  store.reset();
  EXPECT_EQ(log_.errors().size(), 1u);
  EXPECT_TRUE(fs::is_directory(file_ / "inside"));
  EXPECT_TRUE(asideNames().empty());
}

TEST_F(PreferenceFileTest, AReadOnlyDirectoryKeepsValuesInMemory) {
  const fs::path locked = dir_ / "locked";
  fs::create_directories(locked);
  const bool ran = prefs_test::runUnprivileged(dir_.path(), [&] {
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    {
      auto store = PreferenceStore::open(locked / "prefs.sqlite");
      EXPECT_FALSE(store->isPersistent());
      store->setInt("gems", 1);
      EXPECT_EQ(store->getInt("gems"), 1);
      EXPECT_FALSE(store->flush());
    }
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(log_.errors().size(), 1u);
    EXPECT_TRUE(fs::is_empty(locked));
  });
  if (!ran) GTEST_SKIP() << "no unprivileged user to run as";
}

// The file exists and holds progress, but its folder or the file itself cannot be written: what
// it holds is read, saving fails loudly (one log line, one notice) and is retried, and once the
// place is writable again the changes made meanwhile land; the file is never set aside.
TEST_F(PreferenceFileTest, AnUnwritableFileIsReadAndSavedOnceWritableAgain) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> lock, unlock;
  };
  const Case cases[] = {
      {"read-only file", [](const fs::path& f) { fs::permissions(f, fs::perms::owner_read); },
       [](const fs::path& f) { fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write); }},
      {"read-only folder",
       [](const fs::path& f) { fs::permissions(f.parent_path(), fs::perms::owner_read | fs::perms::owner_exec); },
       [](const fs::path& f) { fs::permissions(f.parent_path(), fs::perms::owner_all); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / c.name;
    const fs::path file = folder / "prefs.sqlite";
    fs::create_directories(folder);
    {
      auto store = PreferenceStore::open(file);
      store->setInt("gems", 7);
      store->setString("Username", "Ada");
    }
    log_.clear();
    const bool ran = prefs_test::runUnprivileged(dir_.path(), [&] {
      c.lock(file);
      auto store = PreferenceStore::open(file);
      EXPECT_FALSE(store->isPersistent());
      EXPECT_EQ(store->getInt("gems"), 7);  // what the file holds is still read
      EXPECT_EQ(store->getString("Username"), "Ada");
      EXPECT_FALSE(store->saveProblem().empty());
      EXPECT_EQ(store->takeNotices().size(), 1u);
      store->setInt("gems", 8);
      store->setReopenInterval(std::chrono::milliseconds(0));
      for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(store->flush());
      EXPECT_EQ(store->getInt("gems"), 8);
      EXPECT_TRUE(store->takeNotices().empty()) << "told once while it lasts";
      EXPECT_EQ(log_.errors().size(), 1u);

      c.unlock(file);
      EXPECT_TRUE(store->flush());
      EXPECT_TRUE(store->isPersistent());
      EXPECT_TRUE(store->saveProblem().empty());
      store.reset();
      EXPECT_TRUE(asideNames().empty());
      auto reopened = PreferenceStore::open(file);
      EXPECT_EQ(reopened->getInt("gems"), 8);
      EXPECT_EQ(reopened->getString("Username"), "Ada");
    });
    if (!ran) GTEST_SKIP() << "no unprivileged user to run as";
    for (const auto& e : fs::directory_iterator(folder))
      EXPECT_FALSE(e.path().filename().string().starts_with("prefs.sqlite.damaged")) << e.path();
  }
}

// Another process holds the file exclusively when the game starts: nothing can be read yet, so
// the store starts empty, keeps this run's changes, and on the retry takes up what the file
// holds for every key this run did not change.
TEST_F(PreferenceFileTest, AFileLockedAtStartIsTakenUpWhenTheLockGoes) {
  {
    auto store = PreferenceStore::open(file_);
    store->setInt("gems", 500);
    store->setString("Username", "Ada");
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = 600 "
                                "WHERE key = 'gems'; COMMIT; BEGIN EXCLUSIVE;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  log_.clear();
  auto store = PreferenceStore::open(file_);
  EXPECT_FALSE(store->isPersistent());
  EXPECT_EQ(store->takeNotices().size(), 1u);
  store->setString("Username", "Grace");
  store->setReopenInterval(std::chrono::milliseconds(0));
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  EXPECT_TRUE(store->flush());
  EXPECT_EQ(store->getInt("gems"), 600);
  EXPECT_EQ(store->getString("Username"), "Grace");
  EXPECT_EQ(log_.at(engine::LogLevel::Info).size(), 1u) << "recovery is reported";
  store.reset();
  EXPECT_TRUE(asideNames().empty());
  EXPECT_EQ(PreferenceStore::open(file_)->entries(),
            (std::vector<PreferenceEntry>{{"Username", std::string("Grace")}, {"gems", 600}}));
}

// A full disk: the write fails, the changes stay, the player is told once, and the next flush
// after space comes back saves them. The file size limit stands in for the disk (in a child, as
// the limit is process-wide).
TEST_F(PreferenceFileTest, AFullDiskKeepsChangesUntilThereIsRoomAgain) {
  { PreferenceStore::open(file_)->setInt("gems", 1); }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    auto store = PreferenceStore::open(file_);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit previous = limit;
    limit.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    store->setString("big", std::string(256 * 1024, 'x'));
    store->setInt("gems", 2);
    EXPECT_FALSE(store->flush());
    EXPECT_FALSE(store->flush());
    EXPECT_TRUE(store->hasPendingWrites());
    EXPECT_FALSE(store->saveProblem().empty());
    EXPECT_EQ(store->takeNotices().size(), 1u);
    setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_TRUE(store->flush());
    EXPECT_TRUE(store->saveProblem().empty());
    store.reset();
    EXPECT_EQ(PreferenceStore::open(file_)->getInt("gems"), 2);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(asideNames().empty());
}

TEST_F(PreferenceFileTest, DamageFoundWhileRunningStartsAFreshFileWithEverything) {
  writeLargeStore(file_);
  auto store = PreferenceStore::open(file_);
  ASSERT_EQ(store->entries().size(), 400u);
  // Another connection commits, so the store's page cache is dropped at its next transaction;
  // then every page but the header page is overwritten behind SQLite's back.
  rawExec(file_, "INSERT INTO prefs VALUES ('zzz', 0, 1)");
  std::string bytes = readBytes(file_);
  bytes.replace(4096, bytes.size() - 4096, randomBytes(bytes.size() - 4096, 9));
  writeBytes(file_, bytes);

  store->setString("key200", "changed");
  log_.clear();
  EXPECT_TRUE(store->flush());
  const auto errors = log_.errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("damaged"), std::string::npos) << errors[0];
  EXPECT_EQ(asideNames().size(), 1u);
  const auto expected = store->entries();
  store.reset();
  log_.clear();
  store = PreferenceStore::open(file_);
  EXPECT_EQ(log_.count(), 0u);
  EXPECT_EQ(store->getString("key200"), "changed");
  EXPECT_EQ(store->entries(), expected);  // every value in memory, rewritten to the fresh file
}

TEST_F(PreferenceFileTest, ALockHeldElsewhereDelaysWritesWithoutLosingThem) {
  auto store = PreferenceStore::open(file_);
  store->setInt("gems", 1);
  ASSERT_TRUE(store->flush());

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->setInt("gems", 2);
  store->setString("Username", "Ada");
  for (int frame = 0; frame < 5; ++frame) EXPECT_FALSE(store->flush());
  EXPECT_TRUE(store->hasPendingWrites());
  EXPECT_EQ(store->getInt("gems"), 2);  // reads are unaffected
  EXPECT_EQ(log_.warnings().size(), 1u) << "reported once while it lasts";
  EXPECT_TRUE(log_.errors().empty());
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  EXPECT_TRUE(store->flush());
  EXPECT_FALSE(store->hasPendingWrites());
  EXPECT_EQ(log_.at(engine::LogLevel::Info).size(), 1u) << "recovery is reported";
  store.reset();
  store = PreferenceStore::open(file_);
  EXPECT_EQ(store->entries(), (std::vector<PreferenceEntry>{{"Username", std::string("Ada")}, {"gems", 2}}));
}

}  // namespace
