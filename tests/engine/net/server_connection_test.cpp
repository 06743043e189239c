// The game's default connection over ENet on loopback: with no server configured, the first
// copy serves rooms in its own process and the second joins it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/embedded_server.h"
#include "engine/net/server/enet_server_host.h"
#include "engine/net/server_connection.h"
#include "net_test_device.h"

namespace engine::net {
namespace {

using testing::TestDevice;

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <class Done>
bool pumpUntil(std::initializer_list<TestDevice*> devices, Done done) {
  const double until = secondsNow() + 5;
  while (secondsNow() < until) {
    for (TestDevice* d : devices) d->pump(secondsNow());
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// A port that was free a moment ago.
uint16_t freePort() {
  std::string error;
  ServerSettings probe;
  probe.port = 0;
  return EnetServerHost::open(probe, error)->port();
}

TEST(NetServerConnection, TwoCopiesOnOneMachineMeetWithoutSetUp) {
  const uint16_t port = freePort();
  auto first = std::make_unique<TestDevice>(serverConnection(std::nullopt, port), "first");
  TestDevice second(serverConnection(std::nullopt, port), "second");
  first->matchmake();
  ASSERT_TRUE(pumpUntil({first.get()}, [&] { return first->client.inRoom(); }));
  second.matchmake();
  ASSERT_TRUE(pumpUntil({first.get(), &second}, [&] { return second.client.inRoom(); }));
  EXPECT_EQ(second.client.roomName(), first->client.roomName());

  // The first copy quits and its server with it; the second serves rooms itself from then on.
  first.reset();
  ASSERT_TRUE(pumpUntil({&second}, [&] { return second.count<events::Disconnected>() == 1; }));
  EXPECT_EQ(second.all<events::Disconnected>()[0].cause, DisconnectCause::ServerShutdown);
  second.matchmake();
  ASSERT_TRUE(pumpUntil({&second}, [&] { return second.client.inRoom(); }));
}

TEST(NetServerConnection, AConfiguredServerIsUsedAndNoneIsStarted) {
  ServerSettings settings;
  settings.port = 0;
  std::string error;
  const std::unique_ptr<EmbeddedServer> configured = EmbeddedServer::start(settings, error);
  ASSERT_TRUE(configured) << error;
  const uint16_t defaultPort = freePort();
  TestDevice device(serverConnection(ServerEndpoint{"127.0.0.1", configured->port()}, defaultPort), "d");
  device.client.connect("1");
  ASSERT_TRUE(pumpUntil({&device}, [&] { return device.client.isConnected(); }));
  settings.port = defaultPort;
  EXPECT_TRUE(EmbeddedServer::start(settings, error)) << "the default port was taken: " << error;
}

}  // namespace
}  // namespace engine::net
