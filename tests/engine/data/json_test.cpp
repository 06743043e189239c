#include <gtest/gtest.h>

#include "engine/data/json.h"

using namespace engine;

TEST(JsonTest, RoundTripKeepsOrderTypesAndEscapes) {
  Value v;
  std::string error;
  ASSERT_TRUE(parseJson(R"({"b":1,"a":[true,null,2.5,"x\"\n"],"c":{"d":-3}})", v, error)) << error;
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
  Value v = Value::array({Value(1.0 / 0.0), Value(0.5)});
  EXPECT_EQ(toJson(v), "[null,0.5]");
}
