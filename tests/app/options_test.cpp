/*
 * Feeds argument lists to app::parseOptions the way main would, and checks both what it accepts
 * and what it refuses. The parse helper builds the argv array and hands back the options or
 * nothing, with the reason in error. One test reads the parsed fields back; the other expects no
 * options and a fitting reason for each bad list.
 */
#include <gtest/gtest.h>

#include "options.h"

namespace {

// Takes args by value because argv needs writable characters; the pointers are good only until
// this returns.
std::optional<app::Options> parse(std::vector<std::string> args, std::string& error) {
  std::vector<char*> argv{const_cast<char*>("battlements")};
  for (auto& a : args) argv.push_back(a.data());
  bool help = false;
  return app::parseOptions(static_cast<int>(argv.size()), argv.data(), error, help);
}

TEST(OptionsTest, ParsesEveryHeadlessOption) {
  std::string error;
  auto o = parse({"--headless", "--scene", "scene1", "--seconds", "2.5", "--dt", "0.02", "--seed", "9", "--screen",
                  "800x600", "--set", "CurrentLevel=string:7", "--set", "gems=int:30", "--set", "volume=float:0.5",
                  "--dump", "d.jsonl", "--dump-at", "0.5,1", "--print-prefs", "--realtime", "--server", "127.0.0.1:47811"},
                 error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->mode, app::Options::Mode::Headless);
  EXPECT_EQ(o->scene, "scene1");
  EXPECT_DOUBLE_EQ(*o->seconds, 2.5);
  EXPECT_DOUBLE_EQ(o->dt, 0.02);
  EXPECT_EQ(o->seed, 9u);
  EXPECT_EQ(o->screenWidth, 800);
  ASSERT_EQ(o->sets.size(), 3u);
  // The type before the colon decides, not the look of the text: string:7 stays the text "7",
  // while int:30 becomes a number.
  EXPECT_EQ(o->sets[0].value, engine::Value("7"));
  EXPECT_EQ(o->sets[1].value, engine::Value(30));
  EXPECT_TRUE(o->sets[2].value.isNumber() && !o->sets[2].value.isInt());
  EXPECT_EQ(o->dumpAt, (std::vector<double>{0.5, 1}));
  EXPECT_TRUE(o->printPrefs);
  EXPECT_TRUE(o->realtime);
  EXPECT_EQ(o->server, "127.0.0.1:47811");
}

TEST(OptionsTest, BadArgumentsAreRefusedWithAReason) {
  // Each case pairs the arguments with text the reason must contain, so a refusal on other grounds
  // still fails. The range cases lie just past their types: 99999999999 is above 2147483647, and
  // 1e39 is above the largest float, about 3.4e38.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--frames", "ten"}, "--frames"},
      {{"--frames", "-1"}, "--frames"},
      {{"--frames", "3", "--seconds", "1"}, "not both"},
      {{"--dt", "0"}, "--dt"},
      {{"--screen", "10x10"}, "--screen"},
      {{"--screen", "800"}, "--screen"},
      {{"--set", "gems=int:1.5"}, "32-bit integer"},
      {{"--set", "gems=int:99999999999"}, "32-bit integer"},
      {{"--set", "gems=long:1"}, "unknown type"},
      {{"--set", "volume=float:1e39"}, "32-bit float"},
      {{"--set", "volume=float:-1e39"}, "32-bit float"},
      {{"--set", "=int:1"}, "--set expects"},
      {{"--dump-every", "1"}, "need --dump"},
      {{"--dump", "x", "--dump-every", "1e-20"}, "at least 0.001"},
      {{"--seconds", "1e300"}, "from 0 to"},
      {{"--dump", "x", "--dump-at", "1,,2"}, "--dump-at"},
      {{"--scene"}, "needs a value"},
      {{"--bogus"}, "unknown argument"},
      {{"--server", "nowhere"}, "--server"},
  };
  for (const auto& [args, reason] : cases) {
    std::string error;
    // The mode goes in front, so a case such as a lone --scene stays last with no value after it.
    std::vector<std::string> withMode = {"--headless"};
    withMode.insert(withMode.end(), args.begin(), args.end());
    EXPECT_FALSE(parse(withMode, error)) << args[0];
    EXPECT_NE(error.find(reason), std::string::npos) << args[0] << ": " << error;
  }
}

}  // namespace
