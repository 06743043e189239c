/*
 * Checks reading and writing of JSON text: what survives a round trip, which texts are refused
 * with a message, and how deep nesting may go.
 */
#include <gtest/gtest.h>

#include "engine/data/json.h"

using namespace engine;

TEST(JsonTest, RoundTripKeepsOrderTypesAndEscapes) {
  Value v;
  std::string error;
  ASSERT_TRUE(parseJson(R"({"b":1,"a":[true,null,2.5,"x\"\n"],"c":{"d":-3}})", v, error)) << error;
  // The keys come back as b, a, c, in the order written and not sorted, and 1 stays an integer
  // while 2.5 does not.
  EXPECT_EQ(toJson(v), R"({"b":1,"a":[true,null,2.5,"x\"\n"],"c":{"d":-3}})");
  EXPECT_TRUE(v.find("b")->isInt());
  EXPECT_FALSE(v.find("a")->operator[](2).isInt());
}

TEST(JsonTest, BadTextIsAnErrorWithAPlace) {
  Value v;
  std::string error;
  EXPECT_FALSE(parseJson("{\"a\": [1, 2,}", v, error));
  EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  EXPECT_FALSE(parseJson("", v, error));
}

TEST(JsonTest, NonFiniteNumbersAreWrittenAsNull) {
  // JSON has no way to write infinity, so it turns into null and the text stays valid.
  Value v = Value::array({Value(1.0 / 0.0), Value(0.5)});
  EXPECT_EQ(toJson(v), "[null,0.5]");
}

TEST(JsonTest, NestingIsBoundedAndBracketsInStringsDoNotCount) {
  const auto nested = [](size_t depth, const char* open, const char* close) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += open;
    for (size_t i = 0; i < depth; ++i) text += close;
    return text;
  };
  Value v;
  std::string error;
  // The limit itself is still accepted; one level more, tested further down, is refused.
  EXPECT_TRUE(parseJson(nested(kMaxJsonDepth, "[", "]"), v, error)) << error;
  // What used to crash the game: twenty thousand levels, of arrays and of objects.
  EXPECT_FALSE(parseJson(nested(20000, "[", "]"), v, error));
  EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
  EXPECT_FALSE(parseJson(nested(20000, "{\"a\":", "}"), v, error));
  EXPECT_FALSE(parseJson(nested(kMaxJsonDepth + 1, "[", "]"), v, error));
  // The string holds an escaped quote followed by one more bracket. A depth check that took that
  // quote for the end of the string would start counting too early.
  EXPECT_TRUE(parseJson("{\"s\": \"" + std::string(20000, '[') + "\\\"[\"}", v, error)) << error;
}
