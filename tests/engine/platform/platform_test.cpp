/*
 * Checks the platform layer: which addresses may be opened, what Platform remembers, what it
 * passes on to installed services, and how the opener program is started. Platform keeps its state
 * in one place for the whole process, so the fixture clears it before and after each test.
 * Requests work without services and are then only remembered; services installed later are told
 * the cursor and keep-awake state. The opener tests go past Platform and call launchOpener
 * directly.
 */
#include "engine/platform/platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "url_opener.h"

namespace engine {
namespace {

// Writes each call down as one line of text in order, so that comparing the whole list also
// catches calls that should not have come.
class RecordingServices : public PlatformServices {
 public:
  std::vector<std::string> calls;
  void openUrl(const std::string& url) override { calls.push_back("open " + url); }
  void setClipboardText(const std::string& text) override { calls.push_back("clip " + text); }
  void setCursor(const std::string& name) override { calls.push_back("cursor " + name); }
  void setKeepAwake(bool on) override { calls.push_back(on ? "awake" : "may sleep"); }
};

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::setServices(nullptr);
    Platform::reset();
  }
  void TearDown() override {
    // Services made inside a test body are already destroyed by now, so the pointer is dropped
    // before reset runs. Keep this order.
    Platform::setServices(nullptr);
    Platform::reset();
  }
};

TEST_F(PlatformTest, OnlyWebAndMailAddressesAreOpened) {
  // The capital letters show that the case of the scheme does not matter.
  for (const char* url : {"https://example.org/battlements", "http://example.org", "HTTPS://EXAMPLE.ORG/x?a=1&b=2",
                          "mailto:someone@example.org"})
    EXPECT_TRUE(isOpenableUrl(url)) << url;
  // Refused are a missing or different scheme, a scheme with nothing after it, blanks or line
  // breaks, and a leading dash, which a command-line program could take for an option.
  for (const char* url : {"", "example.org", "file:///etc/passwd", "javascript:alert(1)", "https://", "-https://x.org",
                          "https://example.org/a b", "https://example.org/\nrm", "ftp://example.org", " https://x.org"})
    EXPECT_FALSE(isOpenableUrl(url)) << url;
}

TEST_F(PlatformTest, WithoutAWindowRequestsAreRememberedOnly) {
  EXPECT_TRUE(Platform::openUrl("https://example.org/privacy"));
  EXPECT_EQ(Platform::lastOpenedUrl(), "https://example.org/privacy");
  EXPECT_FALSE(Platform::openUrl("file:///etc/passwd"));
  EXPECT_EQ(Platform::lastOpenedUrl(), "https://example.org/privacy") << "a refused address is not remembered";
  Platform::setClipboardText("room 42");
  EXPECT_EQ(Platform::clipboardText(), "room 42");
  EXPECT_EQ(Platform::cursor(), "arrow");
  Platform::setCursor("target");
  EXPECT_EQ(Platform::cursor(), "target");
  Platform::setCursor("");
  EXPECT_EQ(Platform::cursor(), "arrow") << "no name is the arrow";
  EXPECT_FALSE(Platform::keepAwake());
  Platform::setKeepAwake(true);
  EXPECT_TRUE(Platform::keepAwake());
  EXPECT_FALSE(Platform::quitRequested());
  Platform::quit();
  EXPECT_TRUE(Platform::quitRequested());
  Platform::reset();
  EXPECT_FALSE(Platform::quitRequested());
  EXPECT_EQ(Platform::cursor(), "arrow");
}

TEST_F(PlatformTest, ServicesGetEveryRequestAndCatchUpWhenInstalled) {
  Platform::setCursor("target");
  Platform::setKeepAwake(true);
  RecordingServices services;
  Platform::setServices(&services);
  // Lasting state is replayed on installation, the cursor before keep-awake.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"cursor target", "awake"})) << "what was asked before the window";
  services.calls.clear();
  Platform::openUrl("https://example.org");
  Platform::openUrl("javascript:alert(1)");
  Platform::setClipboardText("abc");
  Platform::setKeepAwake(false);
  // The refused javascript address is absent: it must not reach the services at all.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"open https://example.org", "clip abc", "may sleep"}));
}

TEST_F(PlatformTest, TheOpenerGetsTheAddressAsOneArgumentUntouched) {
  // The process id in the name keeps test runs at the same time out of each other's files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bm_opener_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path out = dir / "argv.txt", marker = dir / "injected";
  const std::filesystem::path opener = dir / "fake-opener";
  {
    std::ofstream script(opener);
    // The script writes its argument count and first argument to a temporary name and then renames
    // it, so once argv.txt exists it is complete.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << out.string() << ".tmp\" && mv \"" << out.string()
           << ".tmp\" \"" << out.string() << "\"\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // Shell syntax in an address must stay text: were it run by a shell, the marker would appear.
  const std::string url = "https://example.org/?q=$(touch " + marker.string() + ")&x=`id`;echo 'hi' \"there\"";
  std::string error;
  ASSERT_TRUE(launchOpener(opener.c_str(), url, error)) << error;
  // The script may still be running when launchOpener returns, so wait for its file, at most 200
  // times 10 ms, or 2 seconds. If it never comes, the strings below stay empty and the checks
  // fail.
  for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::string count, argument;
  std::getline(in, count);
  std::getline(in, argument);
  // One argument only: the blanks and quotes in the address did not split it.
  EXPECT_EQ(count, "1");
  EXPECT_EQ(argument, url);
  EXPECT_FALSE(std::filesystem::exists(marker));
  std::filesystem::remove_all(dir);
}

TEST_F(PlatformTest, AMissingOpenerIsReportedNotIgnored) {
  std::string error;
  EXPECT_FALSE(launchOpener("no-such-opener-program", "https://example.org", error));
  // The message must name the program, so that the log tells what was missing.
  EXPECT_NE(error.find("no-such-opener-program"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
