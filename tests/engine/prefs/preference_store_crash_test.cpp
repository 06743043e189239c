// Crash safety: a child process plays frames that each write several keys and flush, and is
// killed with SIGKILL at random moments (during open, inside a transaction, during a checkpoint).
// After every kill the file must open without any error and hold exactly the state after some
// frame C, where C is at least the last frame the child reported as flushed and at most one more:
// never a mix of two frames, never less than what a completed flush covered.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "engine/prefs/preference_store.h"
#include "prefs_test_support.h"

namespace {

using engine::PreferenceStore;
using prefs_test::LogCapture;
using prefs_test::TempDir;
using Clock = std::chrono::steady_clock;

constexpr int kSlots = 40;       // keys cycle through this many slots
constexpr int kEraseEvery = 97;  // every 97th frame starts with deleteAll
constexpr int kKills = 40;
// Under a cross build's emulator the child runs many times slower: it gets as many frames per kill.
constexpr int kSlowdown = std::string_view(BM_LAUNCHER).empty() ? 1 : 20;

// Frame n's writes. They depend on n only, so the state after frame C is known exactly.
void playFrame(PreferenceStore& store, int n) {
  if (n % kEraseEvery == 0) store.deleteAll();
  const std::string slot = std::to_string(n % kSlots);
  store.setInt("counter", n);
  store.setInt("int" + slot, n * 7);
  store.setFloat("float" + slot, static_cast<float>(n) * 0.25f);
  // Lengths up to 3 KB make some frames span several pages.
  store.setString("string" + slot,
                  "frame " + std::to_string(n) + " 'q' " + std::string(static_cast<std::size_t>(n % 4) * 1000, 's'));
}

std::vector<engine::PreferenceEntry> stateAfter(int c) {
  auto store = PreferenceStore::inMemory();
  for (int n = std::max(1, c / kEraseEvery * kEraseEvery); n <= c; ++n) playFrame(*store, n);
  return store->entries();
}

// The child: continue from the stored counter, report each completed flush on `report`.
[[noreturn]] void runChild(const std::filesystem::path& file, int report) {
  auto store = PreferenceStore::open(file);
  int n = store->getInt("counter");
  const auto deadline = Clock::now() + std::chrono::seconds(5);  // in case the parent is gone
  while (Clock::now() < deadline) {
    playFrame(*store, ++n);
    if (!store->flush()) _exit(3);
    if (write(report, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
  }
  _exit(0);  // no destructors: the point is an abrupt end
}

// Reads whatever frame numbers are available on `fd`, for at most `wait`; keeps the last one.
void drain(int fd, int& last, std::chrono::microseconds wait) {
  const auto until = Clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0) return;
    int buffer[1024];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return;  // EOF: the child is gone
    // Frame numbers are written whole (4 bytes, below PIPE_BUF), so reads see whole numbers.
    last = buffer[static_cast<std::size_t>(got) / sizeof(int) - 1];
    if (Clock::now() >= until) return;
  }
}

TEST(PreferenceStoreCrash, KillingTheWriterAtRandomMomentsNeverCorruptsOrLosesAFlush) {
  TempDir dir;
  const auto file = dir / "prefs.sqlite";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Mostly 0-25 ms; one kill in five within the first 2 ms, while the child is still opening.
  std::uniform_int_distribution<int> longDelay(0, 25000 * kSlowdown);
  std::uniform_int_distribution<int> shortDelay(0, 2000 * kSlowdown);

  int committed = 0;  // the counter found after the previous kill
  int framesMax = 0;
  const auto start = Clock::now();
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      runChild(file, fds[1]);
    }
    close(fds[1]);
    int reported = committed;
    const int delayUs = kill % 5 == 4 ? shortDelay(rng) : longDelay(rng);
    drain(fds[0], reported, std::chrono::microseconds(delayUs));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    drain(fds[0], reported, std::chrono::seconds(1));  // until EOF
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own with status " << WEXITSTATUS(status);

    LogCapture log;
    auto store = PreferenceStore::open(file);
    ASSERT_TRUE(store->isPersistent());
    EXPECT_EQ(log.count(), 0u) << "the file after a kill must open cleanly";
    const int c = store->getInt("counter");
    EXPECT_GE(c, reported) << "a completed flush was lost";
    EXPECT_LE(c, reported + 1) << "more frames than the child ran";
    EXPECT_GE(c, committed);
    EXPECT_EQ(store->entries(), stateAfter(c)) << "the file mixes frames (counter " << c << ")";
    framesMax = std::max(framesMax, c - committed);
    committed = c;
    store.reset();  // never carry an open SQLite connection across fork()
    if (testing::Test::HasFailure()) break;
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  std::printf("%d kills, %d frames committed, at most %d in one run, %lld ms\n", kKills, committed, framesMax,
              static_cast<long long>(elapsed.count()));
  EXPECT_GT(committed, kKills) << "the child should get through frames between kills";
  for (const std::string& name : dir.names()) EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
  EXPECT_LT(elapsed, std::chrono::seconds(10 * kSlowdown));
}

}  // namespace
