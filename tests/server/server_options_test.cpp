// The server's settings file, its flags over it, and the key=value lines of its log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "log_line.h"
#include "server_options.h"

namespace battlements::server {
namespace {

// Each test writes a settings file, parses arguments that name it and reads either the options or
// error_. The file is removed after each test, and removing one that was never written does no
// harm.
class ServerSettingsFileTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove(path_); }

  std::string write(const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed before the path is returned to
    // be parsed. Opening it truncates, so a second call replaces the earlier text.
    std::ofstream(path_) << text;
    return path_;
  }
  std::optional<ServerOptions> parse(std::vector<std::string> args) { return parseServerOptions(args, error_); }

  // The process id keeps test processes running at the same time off each other's file.
  std::string path_ = (std::filesystem::temp_directory_path() /
                       ("server_settings_" + std::to_string(getpid()) + ".conf")).string();
  std::string error_;
};

TEST_F(ServerSettingsFileTest, TheFileSetsWhatItNamesAndLeavesTheRestAtTheirDefaults) {
  // Besides the values, the text tries the layout: a comment, an empty line, blanks around the key
  // and the value, a missing blank at the equals sign, a CRLF ending, and a value with a blank
  // inside it, which must survive whole.
  const std::string file = write(
      "# a server for the tests\n"
      "\n"
      "bind = 0.0.0.0\n"
      "  port=47999  \n"
      "max-rooms = 12\r\n"
      "max-message-rate = 50\n"
      "game-version = 1.2 beta\n"
      "stats-interval = 0\n"
      "workers = 3\n");
  const std::optional<ServerOptions> o = parse({"--config", file});
  ASSERT_TRUE(o) << error_;
  EXPECT_EQ(o->settings.workers, 3u);
  EXPECT_EQ(o->settings.bindAddress, "0.0.0.0");
  EXPECT_EQ(o->settings.port, 47999);
  EXPECT_EQ(o->settings.maxRooms, 12u);
  EXPECT_EQ(o->settings.maxMessagesPerSecond, 50);
  EXPECT_EQ(o->settings.gameVersion, "1.2 beta");
  EXPECT_EQ(o->statsIntervalSeconds, 0);
  // Not named in the file, so it is compared with a default-built ServerSettings instead of a
  // number that would have to follow the default.
  EXPECT_EQ(o->settings.maxClients, engine::net::ServerSettings{}.maxClients);
}

TEST_F(ServerSettingsFileTest, WorkersDefaultToOneACore) {
  const std::optional<ServerOptions> o = parse({});
  ASSERT_TRUE(o) << error_;
  // hardware_concurrency may return 0 when the count is unknown, which becomes 1 worker; 128 cores
  // would give 64.
  EXPECT_EQ(o->settings.workers, std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 64));
}

TEST_F(ServerSettingsFileTest, FlagsOverrideTheFileWhereverTheyStand) {
  const std::string file = write("port = 47999\nmax-rooms = 12\n");
  // The flag stands before the file in one case and after it in the other, in both the "--port
  // 5000" and "--port=5000" forms. Port 5000 must win over 47999, while 12 rooms shows that the
  // file was still read.
  for (const auto& args : {std::vector<std::string>{"--port", "5000", "--config", file},
                           std::vector<std::string>{"--config=" + file, "--port=5000"}}) {
    const std::optional<ServerOptions> o = parse(args);
    ASSERT_TRUE(o) << error_;
    EXPECT_EQ(o->settings.port, 5000);
    EXPECT_EQ(o->settings.maxRooms, 12u);
  }
}

TEST_F(ServerSettingsFileTest, AWrongLineIsAnErrorNamingFileAndLine) {
  // Line numbers start at 1 and count comments and empty lines, so "port 47810" after two empty
  // lines is reported at :3.
  const struct {
    const char* text;
    std::string says;
  } cases[] = {
      {"port = 1\nmax-romos = 3\n", ":2: unknown setting \"max-romos\""},
      {"# ok\nport = 70000\n", ":2: port takes a port from 0 to 65535, not \"70000\""},
      {"max-rooms = many\n", ":1: max-rooms takes a number from 1 to 1000000, not \"many\""},
      {"\n\nport 47810\n", ":3: expected key = value"},
      {"config = other.conf\n", ":1: unknown setting \"config\""},
      {"--port = 1\n", ":1: unknown setting \"--port\""},
      {"game-version =\n", ":1: game-version takes"},
  };
  for (const auto& c : cases) {
    const std::string file = write(c.text);
    EXPECT_FALSE(parse({"--config", file})) << c.text;
    // rfind from position 0 matches only at the start, so the error must begin with the path and
    // the text, and may go on after it.
    EXPECT_EQ(error_.rfind(file + c.says, 0), 0u) << error_;
  }
}

TEST_F(ServerSettingsFileTest, AMissingFileOrASecondConfigIsAnError) {
  EXPECT_FALSE(parse({"--config", path_ + ".absent"}));
  EXPECT_NE(error_.find("cannot read the settings file"), std::string::npos) << error_;
  const std::string file = write("port = 1\n");
  // Naming the same file twice is refused too, even though both would give the same settings.
  EXPECT_FALSE(parse({"--config", file, "--config", file}));
  EXPECT_NE(error_.find("--config given twice"), std::string::npos) << error_;
  EXPECT_FALSE(parse({"--config"}));
  EXPECT_NE(error_.find("--config needs a value"), std::string::npos) << error_;
}

TEST(ServerLogLine, PlainValuesStandAndEverythingElseIsQuotedAndEscaped) {
  // Blanks, equals signs, quotes, backslashes, control bytes and an empty value all force quotes.
  // Newline and tab get short escapes, while other control bytes and bytes beyond ASCII become \x
  // and two hex digits, so the two UTF-8 bytes of an accented letter are written as two escapes.
  const struct {
    std::string value;
    std::string logged;
  } cases[] = {
      {"stats", "stats"},
      {"127.0.0.1:47810", "127.0.0.1:47810"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"a=b", "\"a=b\""},
      {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
      {"line\nlevel=error forged", "\"line\\nlevel=error forged\""},
      {"tab\there\r\x1b[2J", "\"tab\\there\\x0d\\x1b[2J\""},
      {"caf\xc3\xa9", "\"caf\\xc3\\xa9\""},
  };
  for (const auto& c : cases) EXPECT_EQ(logValue(c.value), c.logged) << c.value;
  // Pairs keep their order with one blank between them. The newline in the nickname is escaped
  // inside quotes, so the entry stays on one line and "event=x" does not read as a pair of its
  // own.
  EXPECT_EQ(logLine({{"event", "joined"}, {"nickname", "Bob\nevent=x"}, {"room", "r 1"}}),
            "event=joined nickname=\"Bob\\nevent=x\" room=\"r 1\"");
}

}  // namespace
}  // namespace battlements::server
