/*
 * Fills rooms on a local server with pairs of clients, lets them stream and call at set rates, and
 * collects how long the calls take to arrive. The calling thread builds the clients, deals them
 * out to load threads and then steers through the shared phase: fill, warm up, measure, warm up
 * again, stop. Each load thread owns its clients and its result, and serves a client when traffic
 * arrives or its wake time comes. Sender and receiver share one process and so one steady clock,
 * which makes the stamps in the calls comparable.
 */
#include <atomic>
#include <thread>

#include "engine/net/enet_client_transport.h"
#include "engine/net/net_client.h"
#include "load_run.h"
#include "socket_waiter.h"
#include "timing.h"

namespace battlements::bench {
namespace {

using namespace engine::net;

// The order matters: serve() takes a phase below Warmup as too early to send.
enum Phase : int { FillRooms, Warmup, Measure, Stop };

// Until every room is full each client is looked at this often; then when its socket has
// something, when it must send, and at least this often for ENet's own timers.
constexpr double kSetupPollSeconds = 0.005;
constexpr double kIdlePollSeconds = 0.05;

struct RoomClient {
  std::unique_ptr<NetClient> client;
  bool creator = false;
  bool connecting = false;
  // Negative while no retry is pending.
  double retryJoinAt = -1;
  NetworkId object = 0;
  double nextCall = 0;
  double nextStream = 0;
  double wakeAt = 0;  // when it is looked at next without traffic
};

struct Shared {
  std::atomic<int> phase{FillRooms};
  std::atomic<size_t> inRoom{0};
  std::atomic<size_t> lost{0};  // clients whose connection ended
};

// High half first: 5,000,000,000 ns becomes {1, 705032704}.
IntArray stamp(int64_t ns) {
  return {static_cast<int32_t>(ns >> 32), static_cast<int32_t>(static_cast<uint32_t>(ns))};
}

// The low half goes through uint32_t because it may be negative: 3,000,000,000 ns travels as {0,
// -1294967296}, and sign extension would overwrite the high half.
int64_t unstamp(const IntArray& a) {
  return (static_cast<int64_t>(a[0]) << 32) | static_cast<uint32_t>(a[1]);
}

// Takes in what came for `c`, answers it, and sends what is due.
void serve(RoomClient& c, int phase, const LoadConfig& config, Shared& shared, LoadResult& out) {
  double now = nowSeconds();
  c.client->update(now);
  while (std::optional<NetEvent> e = c.client->pollEvent()) {
    if (std::holds_alternative<events::ConnectedToMaster>(*e)) {
      c.creator ? c.client->createRoom() : c.client->joinRandomRoom();
    } else if (std::holds_alternative<events::RandomJoinFailed>(*e)) {
      c.retryJoinAt = now + 0.05;  // no room is open yet
    } else if (std::holds_alternative<events::JoinedRoom>(*e)) {
      c.object = c.client->createObject("Castle", NetVec3{}, NetQuat{}).value_or(0);
      ++shared.inRoom;
    } else if (const auto* rpc = std::get_if<events::RpcReceived>(&*e)) {
      // Calls count by arrival, so one sent during the warm-up but received while measuring is
      // included.
      if (phase == Measure && rpc->args.size() == 1) {
        // Read again for each call, so that time spent on earlier events of this loop is part of
        // its latency.
        now = nowSeconds();
        out.latencies.push_back(now - static_cast<double>(unstamp(std::get<IntArray>(rpc->args[0]))) * 1e-9);
        ++out.delivered;
      }
    } else if (std::holds_alternative<events::Disconnected>(*e)) {
      ++shared.lost;
    }
  }
  if (c.retryJoinAt >= 0 && now >= c.retryJoinAt) {
    c.retryJoinAt = -1;
    c.client->joinRandomRoom();
  }
  if (phase < Warmup || !c.object || !c.client->inRoom()) {
    c.wakeAt = now + kSetupPollSeconds;
    return;
  }
  if (now >= c.nextStream) {
    // Counting from the planned time keeps small delays from adding up; after a long delay `now`
    // wins, and missed sends are skipped instead of sent in a burst. At 10 a second, a write due
    // at 5.00 but made at 5.03 is followed by one at 5.10; made at 5.25, the next is due at 5.25.
    c.nextStream = std::max(c.nextStream + 1 / config.streamRate, now);
    c.client->writeStream(c.object, {75.0f, NetVec3{1, 0, 2}, NetQuat{}, true});
  }
  if (now >= c.nextCall) {
    c.nextCall = std::max(c.nextCall + 1 / config.sendRate, now);
    c.client->call(c.object, RpcTarget::Others, "Ping", {stamp(nowNanoseconds())});
    c.client->flush();
  }
  c.wakeAt = std::min({c.nextCall, c.nextStream, now + kIdlePollSeconds});
}

void runClients(std::vector<RoomClient>& clients, const LoadConfig& config, Shared& shared, LoadResult& out) {
  SocketWaiter waiter;
  std::vector<size_t> ready;
  double wakeAt = 0;
  while (shared.phase != Stop) {
    waiter.wait(wakeAt, ready);
    // One reading serves the whole pass, so a phase change takes effect on the next one.
    const int phase = shared.phase;
    for (size_t i : ready) serve(clients[i], phase, config, shared, out);
    const double now = nowSeconds();
    // Caps the sleep, so that a thread with idle clients still notices Stop within about 5 ms.
    wakeAt = now + kSetupPollSeconds;
    for (size_t i = 0; i < clients.size(); ++i) {
      RoomClient& c = clients[i];
      // `i` is what the waiter reports back, so `clients` must keep its order and size while this
      // loop runs.
      if (!c.connecting) {
        c.client->connect("1");
        c.connecting = true;
        if (c.client->descriptor() >= 0) waiter.add(c.client->descriptor(), i);
      }
      if (c.wakeAt <= now) serve(c, phase, config, shared, out);
      wakeAt = std::min(wakeAt, c.wakeAt);
    }
  }
}

}  // namespace

LoadResult runRoomLoad(const LoadConfig& config) {
  Shared shared;
  std::vector<std::vector<RoomClient>> perThread(config.threads);
  for (size_t i = 0; i < 2 * config.rooms; ++i) {
    RoomClient c;
    c.client = std::make_unique<NetClient>(enetTransportTo(ServerEndpoint{"127.0.0.1", config.port}));
    c.client->setSendRate(config.sendRate);
    // With 100 rooms, clients 0 to 99 create and 100 to 199 join.
    c.creator = i < config.rooms;
    const double offset = static_cast<double>(i % 97) / 97;  // spread the clients' send times
    c.nextCall = offset / config.sendRate;
    c.nextStream = offset / config.streamRate;
    perThread[i % config.threads].push_back(std::move(c));
  }
  // Sized before the threads start, since each holds a reference to its own element and writes
  // there without a lock.
  std::vector<LoadResult> results(config.threads);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < config.threads; ++t)
    threads.emplace_back([&, t] { runClients(perThread[t], config, shared, results[t]); });

  LoadResult total;
  const auto failed = [&] { return shared.lost > 0; };
  // Creators and joiners come at once, as players do on a busy server: a room waits a moment for
  // its second player, not for every other room to be made.
  if (!waitUntil([&] { return shared.inRoom == 2 * config.rooms; }, failed, 60)) {
    total.error = "the rooms were not all filled";
  } else {
    shared.phase = Warmup;
    sleepSeconds(config.warmupSeconds);
    config.measureStarted();
    shared.phase = Measure;
    sleepSeconds(config.measureSeconds);
    // Keeps the load going while measureEnded() runs, but ends the sampling, apart from passes
    // already under way.
    shared.phase = Warmup;
    config.measureEnded();
  }
  total.lostClients = shared.lost;
  shared.phase = Stop;
  // The threads may write to `results` until they are joined, so the merge has to come after.
  for (std::thread& t : threads) t.join();
  for (LoadResult& r : results) {
    total.latencies.insert(total.latencies.end(), r.latencies.begin(), r.latencies.end());
    total.delivered += r.delivered;
  }
  return total;
}

}  // namespace battlements::bench
