// net_soak: rooms that come and go for a long while against one battlements-server process. Each
// client plays in a room for 5 to 15 s (a call to the other player 30 times a second, a unit
// stream at 3/s, an object created and removed every second), leaves, and finds a room again:
// half the clients make rooms, the others join random ones. Prints the server's memory as it goes.
//
//   net_soak [--rooms 500] [--seconds 600] [--threads 8] [--sample 30]
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include "child_process.h"
#include "engine/net/enet_client_transport.h"
#include "engine/net/net_client.h"
#include "timing.h"

namespace {

using namespace battlements::bench;
using namespace engine::net;

// Times are on the nowSeconds clock. A negative leaveAt means no departure is planned, a negative
// retryAt means no retry is waiting, and an id of 0 means there is no such object.
struct SoakClient {
  std::unique_ptr<NetClient> client;
  bool creator = false;
  double leaveAt = -1;
  double retryAt = -1;
  // Starting at 0 makes all three due as soon as the client first has a room and a unit.
  double nextCall = 0, nextStream = 0, nextChurn = 0;
  NetworkId unit = 0, churned = 0;
};

// Shared by all client threads and read by main while they run, hence the atomics. The counts only
// grow, so the table shows running totals.
struct Counters {
  std::atomic<uint64_t> joins{0}, leaves{0}, lost{0};
};

void findRoom(SoakClient& c) { c.creator ? c.client->createRoom() : c.client->joinRandomRoom(); }

// Each thread works through its own clients, so they need no lock; only `stop` and `counters` are
// shared. Everything after connect is driven by events: a connection leads to findRoom, joining
// sets the leave time, and leaving leads to findRoom again.
void run(std::vector<SoakClient>& clients, const std::atomic<bool>& stop, Counters& counters, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> playTime(5, 15);
  for (SoakClient& c : clients) c.client->connect("1");
  while (!stop) {
    for (SoakClient& c : clients) {
      const double now = nowSeconds();
      c.client->update(now);
      while (std::optional<NetEvent> e = c.client->pollEvent()) {
        if (std::holds_alternative<events::ConnectedToMaster>(*e)) {
          findRoom(c);
        } else if (std::holds_alternative<events::RandomJoinFailed>(*e) ||
                   std::holds_alternative<events::CreateRoomFailed>(*e)) {
          // A random join can fail simply because no room is open yet, so the client waits 50 ms
          // before findRoom runs again.
          c.retryAt = now + 0.05;
        } else if (std::holds_alternative<events::JoinedRoom>(*e)) {
          ++counters.joins;
          c.leaveAt = now + playTime(rng);
          c.unit = c.client->createObject("Castle", NetVec3{}, NetQuat{}).value_or(0);
          c.churned = 0;
        } else if (std::holds_alternative<events::LeftRoom>(*e)) {
          ++counters.leaves;
          c.leaveAt = -1;
          // The ids belong to the room just left and must not be used in the next one. A zero unit
          // also holds back all sending until JoinedRoom sets a new one.
          c.unit = c.churned = 0;
          if (c.client->isConnected()) findRoom(c);
        } else if (std::holds_alternative<events::Disconnected>(*e)) {
          ++counters.lost;
        }
      }
      if (c.retryAt >= 0 && now >= c.retryAt) {
        c.retryAt = -1;
        findRoom(c);
      }
      // This check has to come before the one on leaveAt, which is -1 outside a room and would
      // count as due at once.
      if (!c.client->inRoom() || !c.unit) continue;
      if (now >= c.leaveAt) {
        c.client->leaveRoom();
        continue;
      }
      if (now >= c.nextStream) {
        // The next time counts from now, not from the time that was due, so a late round is not
        // made up by a burst. A write due at 10.000 but reached at 10.002 puts the next at about
        // 10.335.
        c.nextStream = now + 1.0 / 3;
        c.client->writeStream(c.unit, {75.0f, NetVec3{1, 0, 2}, NetQuat{}, true});
      }
      if (now >= c.nextCall) {
        c.nextCall = now + 1.0 / 30;
        c.client->call(c.unit, RpcTarget::Others, "Ping", {int32_t{1}});
      }
      if (now >= c.nextChurn) {
        c.nextChurn = now + 1;
        // Destroying the previous object before creating the next keeps a client at two objects at
        // most, its unit and this one. On the first turn in a room churned is 0 and nothing is
        // destroyed.
        if (c.churned) c.client->destroyObject(c.churned);
        c.churned = c.client->createObject("Castle", NetVec3{}, NetQuat{}).value_or(0);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

}  // namespace

int main(int argc, char** argv) {
  size_t rooms = 500, threads = 8;
  double seconds = 600, sample = 30;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    // atof gives 0 for text that is not a number, and 0 fails every range below, so such a value
    // ends in the usage message.
    const double value = std::atof(argv[i + 1]);
    if (flag == "--rooms" && value >= 1 && value <= 1900) rooms = static_cast<size_t>(value);
    else if (flag == "--seconds" && value > 0) seconds = value;
    else if (flag == "--threads" && value >= 1 && value <= 64) threads = static_cast<size_t>(value);
    else if (flag == "--sample" && value > 0) sample = value;
    else {
      std::cerr << "usage: net_soak [--rooms 1..1900] [--seconds S] [--threads 1..64] [--sample S]\n";
      return 2;
    }
  }
  ChildProcess server({std::string(BM_BINARY_DIR) + "/server/battlements-server", "--port", "0", "--stats-interval",
                       "0", "--assets", std::string(BM_SOURCE_DIR) + "/bench/net_load/assets",
                       "--max-clients-per-address", "4000", "--max-connects-per-address", "100000"});
  const std::optional<uint16_t> port = server.waitUntilListening();
  if (!port) {
    std::cerr << "net_soak: the server did not start: " << server.log() << "\n";
    return 1;
  }
  std::vector<std::vector<SoakClient>> perThread(threads);
  for (size_t i = 0; i < 2 * rooms; ++i) {
    SoakClient c;
    c.client = std::make_unique<NetClient>(enetTransportTo(ServerEndpoint{"127.0.0.1", *port}));
    c.client->setSendRate(30);
    // Even clients create rooms and odd ones join. With the default 8 threads the split by i %
    // threads gives 125 clients to each, and a thread holds either creators or joiners, not both.
    c.creator = i % 2 == 0;
    perThread[i % threads].push_back(std::move(c));
  }
  std::atomic<bool> stop{false};
  Counters counters;
  std::vector<std::thread> workers;
  // t is captured by value because the loop goes on changing it. The rest is captured by
  // reference, so perThread must not be resized and nothing here may go away until the threads are
  // joined.
  for (size_t t = 0; t < threads; ++t)
    workers.emplace_back([&, t] { run(perThread[t], stop, counters, static_cast<unsigned>(t + 1)); });

  std::printf("| elapsed | server RSS | joins so far | leaves so far | lost |\n|---|---|---|---|---|\n");
  const double start = nowSeconds();
  long firstRss = 0;
  while (nowSeconds() - start < seconds) {
    // The last sleep is cut to the time left: 70 seconds sampled every 30 give rows at about 30,
    // 60 and 70.
    sleepSeconds(std::min(sample, seconds - (nowSeconds() - start)));
    const ProcessUsage u = server.usage();
    // Taken after the first sleep, so the baseline already includes the clients' load; 0 marks it
    // as not set yet.
    if (firstRss == 0) firstRss = u.rssKb;
    std::printf("| %.0f s | %.1f MB | %llu | %llu | %llu |\n", nowSeconds() - start, static_cast<double>(u.rssKb) / 1024,
                static_cast<unsigned long long>(counters.joins), static_cast<unsigned long long>(counters.leaves),
                static_cast<unsigned long long>(counters.lost));
    std::fflush(stdout);
  }
  // Read before stop is set, so the last figure still shows the server under load.
  const ProcessUsage last = server.usage();
  stop = true;
  for (std::thread& t : workers) t.join();
  std::printf("\nfirst sample %.1f MB, last %.1f MB, peak %.1f MB\n", static_cast<double>(firstRss) / 1024,
              static_cast<double>(last.rssKb) / 1024, static_cast<double>(last.peakRssKb) / 1024);
  return 0;
}
