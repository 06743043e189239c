// Thousands of random sequences of joins, leaves, drops, creations, removals, calls and stream
// writes by two devices, delivered in random interleavings. Each device keeps the world that its
// events describe; no event may name an object that world lacks, the world must match the
// client's own view, and two devices that end in one room must hold the same objects.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/core/log.h"
#include "engine/net/in_process_network.h"
#include "net_test_device.h"

namespace engine::net {
namespace {

using testing::TestDevice;

struct ModelDevice {
  ModelDevice(InProcessNetwork& network, int id) : device(network.device(id), "P" + std::to_string(id)) {}

  TestDevice device;
  std::set<NetworkId> world;  // what this device's events created and did not remove
  std::string fault;

  NetClient& client() { return device.client; }

  void pump() {
    device.events.clear();
    device.pump();
    for (const NetEvent& e : device.events) check(e);
    std::set<NetworkId> known;
    for (const auto& [id, object] : client().objects()) known.insert(id);
    if (known != world && fault.empty()) fault = "the client's objects differ from what its events said";
    if (!client().inRoom() && !world.empty() && fault.empty()) fault = "objects outlived the room";
  }

  void check(const NetEvent& e) {
    auto expect = [&](bool ok, const std::string& what) {
      if (!ok && fault.empty()) fault = what;
    };
    if (auto* c = std::get_if<events::ObjectCreated>(&e)) {
      expect(world.insert(c->object.id).second, "created twice: " + std::to_string(c->object.id));
    } else if (auto* d = std::get_if<events::ObjectDestroyed>(&e)) {
      expect(world.erase(d->id) == 1, "removed unknown " + std::to_string(d->id));
    } else if (auto* r = std::get_if<events::RpcReceived>(&e)) {
      expect(isSceneObjectId(r->id) || world.contains(r->id), "call on unknown " + std::to_string(r->id));
    } else if (auto* s = std::get_if<events::StreamReceived>(&e)) {
      expect(world.contains(s->id), "stream of unknown " + std::to_string(s->id));
    }
  }

  NetworkId anyObject(std::mt19937& rng) {
    if (client().objects().empty()) return 0;
    auto it = client().objects().begin();
    std::advance(it, rng() % client().objects().size());
    return it->first;
  }

  // One random request that the device's state allows.
  void act(std::mt19937& rng, InProcessNetwork& network, int id) {
    NetClient& c = client();
    const unsigned roll = rng() % 100;
    if (!c.isConnected()) {
      if (roll < 30) device.matchmake();
      return;
    }
    if (!c.inRoom()) {
      if (roll < 20) c.joinRandomRoom();
      else if (roll < 22) network.drop(id);
      return;
    }
    if (roll < 25) {
      static const char* const kTemplates[] = {"Castle", "Knight", "Archer", "Effect"};
      const auto made = c.createObject(kTemplates[rng() % 4], NetVec3{float(rng() % 50), 0, 1}, NetQuat{});
      if (made) world.insert(*made);
    } else if (roll < 40) {
      const NetworkId target = anyObject(rng);
      if (target && c.isMine(target) && c.destroyObject(target)) world.erase(target);
    } else if (roll < 60) {
      const NetworkId target = anyObject(rng);
      if (target && c.isMine(target)) c.writeStream(target, {float(rng() % 100), NetVec3{}, rng() % 2 == 0});
    } else if (roll < 80) {
      const NetworkId target = rng() % 5 == 0 ? 17 : anyObject(rng);
      if (target) c.call(target, static_cast<RpcTarget>(rng() % 3), "Ping", {int32_t(roll)});
    } else if (roll < 84) {
      c.leaveRoom();
    } else if (roll < 86) {
      network.drop(id);
    } else if (roll < 87) {
      c.disconnect();
    } else if (roll < 90 && c.isMasterClient()) {
      c.loadSceneForAll("Game");
    }
  }
};

TEST(NetConsistencyProperty, RandomSequencesKeepBothDevicesInAgreement) {
  const LogLevel quiet = LogLevel::Error;
  log::setMinimumLevel(quiet);  // refused requests are expected here and would flood the log
  int endedTogether = 0;
  for (uint32_t seed = 1; seed <= 2000; ++seed) {
    std::mt19937 rng(seed);
    InProcessNetwork network(ServerSettings{.maxMessagesPerSecond = 1e9});
    ModelDevice devices[2] = {ModelDevice(network, 0), ModelDevice(network, 1)};
    for (ModelDevice& d : devices) d.device.matchmake();

    for (int step = 0; step < 120; ++step) {
      const int who = static_cast<int>(rng() % 2);
      if (rng() % 3 == 0) devices[who].act(rng, network, who);
      else devices[who].pump();
    }
    for (int round = 0; round < 6; ++round)
      for (ModelDevice& d : devices) d.pump();

    for (ModelDevice& d : devices) {
      ASSERT_EQ(d.fault, "") << "seed " << seed;
      ASSERT_EQ(d.client().stats().inconsistentObjectMessages, 0u) << "seed " << seed;
      if (!d.client().inRoom()) {
        ASSERT_TRUE(d.world.empty()) << "seed " << seed;
      }
    }
    NetClient& a = devices[0].client();
    NetClient& b = devices[1].client();
    if (a.inRoom() && b.inRoom() && a.roomName() == b.roomName()) {
      ++endedTogether;
      ASSERT_EQ(devices[0].world, devices[1].world) << "seed " << seed;
      ASSERT_EQ(a.masterActor(), b.masterActor()) << "seed " << seed;
    }
  }
  log::setMinimumLevel(LogLevel::Info);
  // The sequences must often end with both in one room, or the comparison proves little.
  EXPECT_GT(endedTogether, 300);
}

}  // namespace
}  // namespace engine::net
