/*
 * Checks the net value stream and the endpoint parser, each on good and bad input. In the stream
 * tests a writer gathers typed values and a reader takes them back one after another, so the reads
 * must follow the order and types of the writes. The endpoint test runs a table of texts through
 * the parser and compares both the optional result and the error text.
 */
#include <gtest/gtest.h>

#include "engine/net/server_endpoint.h"
#include "engine/net/stream.h"

namespace engine::net {
namespace {

TEST(NetStream, WrittenValuesAreReadBackInOrderAndType) {
  StreamWriter out;
  out.write(12.5f);
  out.write(NetVec3{1, 2, 3});
  out.write(NetQuat{0, 1, 0, 0});
  out.write(true);
  out.write(int32_t{-4});
  out.write(std::string("wizard"));
  out.write(IntArray{7, 8});
  StreamReader in(out.values());
  float f = 0;
  NetVec3 v;
  NetQuat q;
  bool b = false;
  int32_t i = 0;
  std::string s;
  IntArray a;
  EXPECT_TRUE(in.read(f) && in.read(v) && in.read(q) && in.read(b) && in.read(i) && in.read(s) && in.read(a));
  EXPECT_EQ(f, 12.5f);
  EXPECT_EQ(q, (NetQuat{0, 1, 0, 0}));
  EXPECT_EQ(s, "wizard");
  EXPECT_EQ(a, (IntArray{7, 8}));
  EXPECT_FALSE(in.read(f));  // past the end
  EXPECT_TRUE(in.stopped());
}

TEST(NetStream, AnIntIsNotAFloat) {
  const std::vector<NetValue> values = {int32_t{3}, 1.0f};
  StreamReader in(values);
  float f = -1;
  EXPECT_FALSE(in.read(f));
  // A refused read leaves its target as it was, so f keeps the -1 it started with.
  EXPECT_EQ(f, -1);
  int32_t i = 0;
  EXPECT_FALSE(in.read(i));  // stopped for good, even though this one would match
  EXPECT_EQ(in.valuesRead(), 0u);
}

TEST(NetServerEndpoint, HostAndPortOrAClearError) {
  // The ports accepted at the edges are 1 and 65535; 0 and 65536 fall just outside.
  const struct {
    const char* text;
    std::optional<ServerEndpoint> expected;
  } cases[] = {
      {"127.0.0.1:47810", ServerEndpoint{"127.0.0.1", 47810}},
      {"battle.example.org:1", ServerEndpoint{"battle.example.org", 1}},
      {"localhost:65535", ServerEndpoint{"localhost", 65535}},
      {"localhost", std::nullopt},
      {":47810", std::nullopt},
      {"host:", std::nullopt},
      {"host:0", std::nullopt},
      {"host:65536", std::nullopt},
      {"host:12ab", std::nullopt},
      {"host:-1", std::nullopt},
      {"[::1]:47810", std::nullopt},
      {"bad host:1", std::nullopt},
      {"a;rm -rf:1", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(parseServerEndpoint(c.text, error), c.expected) << c.text;
    // The error text is empty exactly when an endpoint is returned.
    EXPECT_EQ(error.empty(), c.expected.has_value()) << c.text << ": " << error;
  }
}

}  // namespace
}  // namespace engine::net
