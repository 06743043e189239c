// net_attack: the attacks a hostile client can make on battlements-server, each against a fresh
// server process on loopback while a room of two ordinary clients measures its call latency.
// Prints for each attack whether the server refused it, the server's peak memory and the other
// room's p99 before and during the attack.
//
//   net_attack [--seconds 10] [--server PATH] [--assets DIR, "" for none] [--only memory,...]
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "engine/net/enet_client_transport.h"
#include "engine/net/net_client.h"
#include "forged_connects.h"
#include "raw_client.h"
#include "timing.h"

namespace battlements::bench {
namespace {

IntArray stamp(int64_t ns) { return {static_cast<int32_t>(ns >> 32), static_cast<int32_t>(static_cast<uint32_t>(ns))}; }
int64_t unstamp(const IntArray& a) { return (static_cast<int64_t>(a[0]) << 32) | static_cast<uint32_t>(a[1]); }

// A room of two NetClients calling each other 30 times a second on a thread of its own.
class ProbeRoom {
 public:
  explicit ProbeRoom(uint16_t port) : port_(port), thread_([this] { run(); }) {}
  ~ProbeRoom() {
    stop_ = true;
    thread_.join();
  }
  bool waitUntilReady() {
    return waitUntil([&] { return ready_.load(); }, [] { return false; }, 10);
  }
  // The p99 of the calls that arrived within [from, to] [s]; 0 when none came.
  double p99(double from, double to, size_t* count = nullptr) {
    std::lock_guard lock(mutex_);
    std::vector<double> window;
    for (const auto& [at, latency] : samples_)
      if (at >= from && at <= to) window.push_back(latency);
    if (count) *count = window.size();
    return percentile(window, 99);
  }
  size_t lost() const { return lost_; }

 private:
  void run() {
    NetClient a(enetTransportTo(ServerEndpoint{"127.0.0.1", port_})), b(enetTransportTo(ServerEndpoint{"127.0.0.1", port_}));
    NetworkId objects[2] = {0, 0};
    NetClient* clients[2] = {&a, &b};
    a.connect("1");
    double nextCall = 0;
    while (!stop_) {
      const double now = nowSeconds();
      for (int i = 0; i < 2; ++i) {
        NetClient& c = *clients[i];
        c.update(now);
        while (std::optional<NetEvent> e = c.pollEvent()) {
          if (std::holds_alternative<events::ConnectedToMaster>(*e)) {
            i == 0 ? c.createRoom() : c.joinRandomRoom();
          } else if (std::holds_alternative<events::JoinedRoom>(*e)) {
            objects[i] = c.createObject("Castle", NetVec3{}, NetQuat{}).value_or(0);
            if (i == 0) b.connect("1");
          } else if (const auto* rpc = std::get_if<events::RpcReceived>(&*e)) {
            if (rpc->args.size() == 1 && std::holds_alternative<IntArray>(rpc->args[0])) {
              const double at = nowSeconds();
              std::lock_guard lock(mutex_);
              samples_.emplace_back(at, at - static_cast<double>(unstamp(std::get<IntArray>(rpc->args[0]))) * 1e-9);
            }
          } else if (std::holds_alternative<events::Disconnected>(*e)) {
            ++lost_;
          }
        }
      }
      ready_ = a.inRoom() && b.inRoom() && a.players().size() == 2;
      if (ready_ && now >= nextCall) {
        nextCall = now + 1.0 / 30;
        for (int i = 0; i < 2; ++i) {
          clients[i]->call(objects[i], RpcTarget::Others, "Ping", {stamp(nowNanoseconds())});
          clients[i]->flush();
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  uint16_t port_;
  std::atomic<bool> stop_{false}, ready_{false};
  std::atomic<size_t> lost_{0};
  std::mutex mutex_;
  std::vector<std::pair<double, double>> samples_;  // arrival time, latency
  std::thread thread_;
};

struct Outcome {
  bool refused = false;
  std::string how;  // what the attacker saw
};

struct AttackContext {
  uint16_t port;
  double seconds;
};

using Attack = std::function<Outcome(const AttackContext&)>;

// Paces a loop at `perSecond` iterations, servicing `client` in between.
template <class Body>
void paced(double seconds, double perSecond, RawClient& client, Body body) {
  const double start = nowSeconds();
  double next = start;
  while (nowSeconds() - start < seconds) {
    client.service(0);
    if (nowSeconds() < next) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    next += 1 / perSecond;
    if (!body()) break;
  }
}

// A stream of about 15 KB: fifteen strings of 1000 bytes.
std::vector<NetValue> bigState() { return std::vector<NetValue>(15, std::string(1000, 's')); }

bool helloAndRoom(RawClient& c, size_t peer, bool create, ActorNumber& actor) {
  c.send(peer, {Hello{kProtocolVersion, "1", "attacker"}, create ? Message{CreateRoom{}} : Message{JoinRandomRoom{}}});
  const std::optional<JoinedRoom> joined = c.waitFor<JoinedRoom>(peer, 3);
  actor = joined ? joined->localActor : 0;
  return joined.has_value();
}

std::string refusalOf(RawClient& c, size_t peer) {
  return c.closedByServer(peer) || !c.closedWhy(peer).empty() ? c.closedWhy(peer) : "";
}

// Four clients, each alone in a room, creating objects and streaming ~15 KB states at full rate.
Outcome memoryAttack(const AttackContext& ctx) {
  std::vector<std::unique_ptr<RawClient>> clients;
  std::vector<ActorNumber> actors(4);
  std::vector<int32_t> serials(4, 0);
  for (int i = 0; i < 4; ++i) {
    clients.push_back(std::make_unique<RawClient>(ctx.port));
    if (clients.back()->connect(3) != 1 || !helloAndRoom(*clients.back(), 0, true, actors[i])) return {false, "could not set up"};
  }
  size_t refusedCreations = 0;
  const double start = nowSeconds();
  double next = start;
  while (nowSeconds() - start < ctx.seconds) {
    for (auto& c : clients) c->service(0);
    if (nowSeconds() < next) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    next += 1.0 / 250;  // 250 packets a second each, 4 creations and streams per packet
    for (int i = 0; i < 4; ++i) {
      if (clients[i]->unacknowledgedBytes(0) > 4 * 1024 * 1024) continue;  // the server is not keeping up
      std::vector<Message> packet;
      for (int k = 0; k < 4; ++k) {
        const NetworkId id = makeNetworkId(actors[i], ++serials[i]);
        packet.push_back(CreateObject{id, "Castle", {}, {}, 0});
        packet.push_back(StreamState{id, bigState()});
      }
      clients[i]->send(0, packet);
    }
  }
  for (auto& c : clients) {
    c->service(50);
    while (c->waitFor<CreateRoomFailed>(0, 0)) ++refusedCreations;
  }
  std::string how;
  for (auto& c : clients)
    if (!refusalOf(*c, 0).empty()) how = refusalOf(*c, 0);
  const bool refused = !how.empty();
  if (!refused) how = "sent " + std::to_string(serials[0]) + " creations with 15 KB states from each client";
  return {refused, how};
}

// A room-mate that acknowledges once a second while the other streams ~15 KB states at full rate.
Outcome slowReaderAttack(const AttackContext& ctx) {
  RawClient writer(ctx.port), reader(ctx.port);
  ActorNumber writerActor = 0, readerActor = 0;
  if (writer.connect(3) != 1 || reader.connect(3) != 1 || !helloAndRoom(writer, 0, true, writerActor) ||
      !helloAndRoom(reader, 0, false, readerActor))
    return {false, "could not set up"};
  const NetworkId id = makeNetworkId(writerActor, 1);
  writer.send(0, {CreateObject{id, "Castle", {}, {}, 0}});
  double nextRead = nowSeconds() + 1;
  paced(ctx.seconds, 500, writer, [&] {
    if (nowSeconds() >= nextRead) {
      nextRead += 1;
      reader.service(0);
    }
    if (writer.unacknowledgedBytes(0) < 4 * 1024 * 1024) writer.send(0, {StreamState{id, bigState()}, StreamState{id, bigState()}});
    return true;
  });
  for (int i = 0; i < 20; ++i) reader.service(5);
  const std::string how = refusalOf(reader, 0);
  return {!how.empty(), how.empty() ? "the slow reader stayed connected" : how};
}

// One client sending packets of 4,096 messages as fast as the server takes them, connecting
// again whenever it is closed.
Outcome floodAttack(const AttackContext& ctx, bool leaves) {
  size_t sent = 0, connections = 0, refusedConnects = 0;
  std::string how;
  const double start = nowSeconds();
  while (nowSeconds() - start < ctx.seconds) {
    RawClient flooder(ctx.port);
    ActorNumber actor = 0;
    if (flooder.connect(0.5) != 1) {
      ++refusedConnects;
      continue;
    }
    ++connections;
    if (!helloAndRoom(flooder, 0, true, actor)) continue;
    const NetworkId id = makeNetworkId(actor, 1);
    flooder.send(0, {CreateObject{id, "Castle", {}, {}, 0}});
    Bytes packet;
    for (int i = 0; i < 4096; ++i)
      (void)encodeMessage(leaves ? Message{LeaveRoom{}} : Message{StreamState{id, {int32_t{i}}}}, packet);
    paced(ctx.seconds - (nowSeconds() - start), 1000, flooder, [&] {
      if (!flooder.connected(0)) return false;
      if (flooder.unacknowledgedBytes(0) < 1024 * 1024) {
        flooder.sendBytes(0, packet);
        ++sent;
      }
      return true;
    });
    if (!refusalOf(flooder, 0).empty()) how = refusalOf(flooder, 0);
  }
  const std::string counts = "sent " + std::to_string(sent * 4096) + " messages over " + std::to_string(connections) +
                             " connections (" + std::to_string(refusedConnects) + " connects failed)";
  return {!how.empty(), how.empty() ? counts : how + "; " + counts};
}

// Forged connect datagrams at 2,000/s from another loopback address; meanwhile a client on
// 127.0.0.1 tries to connect every half second, and keeps its connection (and so its slot).
Outcome forgedConnectAttack(const AttackContext& ctx) {
  battlements::testing::ForgedConnects forger("127.0.0.2", ctx.port);
  if (!forger.ok()) return {false, "no socket on 127.0.0.2"};
  size_t tries = 0, connected = 0;
  std::atomic<bool> flooding{true};
  std::thread flood([&] {
    const double start = nowSeconds();
    double next = start;
    while (nowSeconds() - start < ctx.seconds) {
      if (nowSeconds() < next) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        continue;
      }
      next += 1.0 / 2000;
      forger.sendOne();
    }
    flooding = false;
  });
  sleepSeconds(1);  // let the flood take hold
  std::vector<std::unique_ptr<RawClient>> legit;
  while (flooding) {
    legit.push_back(std::make_unique<RawClient>(ctx.port));
    ++tries;
    if (legit.back()->connect(1) == 1) ++connected;
    const double pause = nowSeconds() + 0.5;
    while (nowSeconds() < pause)
      for (auto& c : legit) c->service(1);
  }
  flood.join();
  // How long until a client gets in after the flood.
  const double after = nowSeconds();
  double recovered = -1;
  while (nowSeconds() - after < 30) {
    RawClient late(ctx.port);
    if (late.connect(1) == 1) {
      recovered = nowSeconds() - after;
      break;
    }
  }
  char how[160];
  std::snprintf(how, sizeof how, "%zu of %zu connects got through during the flood; after it, one in %.1f s", connected,
                tries, recovered);
  return {connected == tries && recovered >= 0 && recovered < 1, how};
}

// More connections than the server's 500 slots, 30 from each of 20 loopback addresses, that say
// hello and idle; then a client on 127.0.0.1 makes a room.
Outcome idleSlotsAttack(const AttackContext& ctx) {
  std::vector<std::unique_ptr<RawClient>> idlers;
  for (int i = 0; i < 20; ++i) idlers.push_back(std::make_unique<RawClient>(ctx.port, 30, "127.0.0." + std::to_string(10 + i)));
  const auto held = [&] {
    size_t n = 0;
    for (auto& c : idlers) n += c->connectedCount();
    return n;
  };
  const auto serviceAll = [&] {
    for (auto& c : idlers) c->service(0);
  };
  std::vector<std::vector<bool>> greeted(idlers.size(), std::vector<bool>(30, false));
  const double start = nowSeconds();
  while (nowSeconds() - start < ctx.seconds + 2) {
    serviceAll();
    for (size_t h = 0; h < idlers.size(); ++h)
      for (size_t p = 0; p < 30; ++p)
        if (idlers[h]->connected(p) && !greeted[h][p]) {
          idlers[h]->send(p, {Hello{kProtocolVersion, "1", "idle"}});
          greeted[h][p] = true;
        }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const size_t heldBefore = held();
  RawClient legit(ctx.port);
  ActorNumber actor = 0;
  const bool in = legit.connect(2) == 1 && helloAndRoom(legit, 0, true, actor);
  serviceAll();
  return {in, std::to_string(heldBefore) + " idle connections held after " +
                  std::to_string(static_cast<int>(ctx.seconds + 2)) + " s; a newcomer " +
                  (in ? "made its room" : "was kept out: " + legit.closedWhy(0)) + " (" + std::to_string(held()) +
                  " idlers left)"};
}

// Joining and leaving one waiting player's room 2,200 times, then a newcomer tries to join it.
Outcome actorNumbersAttack(const AttackContext& ctx) {
  RawClient waiting(ctx.port), churner(ctx.port);
  ActorNumber actor = 0;
  if (waiting.connect(3) != 1 || churner.connect(3) != 1 || !helloAndRoom(waiting, 0, true, actor))
    return {false, "could not set up"};
  churner.send(0, {Hello{kProtocolVersion, "1", "churn"}});
  int joins = 0;
  paced(ctx.seconds, 500, churner, [&] {
    waiting.service(0);
    churner.send(0, {JoinRandomRoom{}, LeaveRoom{}});
    return ++joins < 2200;
  });
  for (int i = 0; i < 50; ++i) {
    waiting.service(2);
    churner.service(2);
  }
  RawClient newcomer(ctx.port);
  if (newcomer.connect(3) != 1) return {false, "the newcomer could not connect"};
  newcomer.send(0, {Hello{kProtocolVersion, "1", "new"}, JoinRandomRoom{}});
  const std::optional<JoinedRoom> joined = newcomer.waitFor<JoinedRoom>(0, 2);
  const bool intoWaiting = joined && joined->players.size() == 2;
  return {intoWaiting, std::to_string(joins) + " joins and leaves; then a newcomer " +
                           (intoWaiting ? "joined the waiting player as actor " + std::to_string(joined->localActor)
                                        : std::string(joined ? "got a room of its own" : "got no room"))};
}

struct Named {
  const char* name;
  const char* what;
  Attack run;
  // Words of the server's log that show it refused the attack, when the attacker is not told.
  const char* logMark = nullptr;
  std::vector<std::string> serverArgs = {};
};

std::vector<Named> attacks() {
  return {
      {"memory", "4 clients alone in rooms creating objects with 15 KB states", memoryAttack, "over a cap"},
      {"slow-reader", "a member acknowledging once a second under 15 KB states", slowReaderAttack, "superseded states"},
      {"leave-flood", "4,096 LeaveRoom per packet", [](const AttackContext& c) { return floodAttack(c, true); }},
      {"stream-flood", "4,096 small streams per packet", [](const AttackContext& c) { return floodAttack(c, false); }},
      {"forged-connects", "2,000 forged connects/s", forgedConnectAttack},
      {"idle-slots", "600 idle connections, 500 slots", idleSlotsAttack, nullptr, {"--max-clients", "500"}},
      {"actor-numbers", "2,200 joins and leaves of one room", actorNumbersAttack},
  };
}

}  // namespace
}  // namespace battlements::bench

int main(int argc, char** argv) {
  using namespace battlements::bench;
  double seconds = 10;
  std::string server = std::string(BM_BINARY_DIR) + "/server/battlements-server";
  std::string only;
  // Scenes that declare the templates the attacks and the probe room create.
  std::string assets = std::string(BM_SOURCE_DIR) + "/bench/net_load/assets";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--seconds") {
      seconds = std::atof(value.c_str());
    } else if (flag == "--server") {
      server = value;
    } else if (flag == "--assets") {
      assets = value;
    } else if (flag == "--only") {
      only = "," + value + ",";
    } else {
      std::cerr << "net_attack: unknown option " << flag << "\n";
      return 2;
    }
  }
  if (argc % 2 == 0 || seconds <= 0 || seconds > 120) {
    std::cerr << "usage: net_attack [--seconds 1..120] [--server PATH] [--only NAME,...]\n";
    return 2;
  }
  std::printf("| attack | refused | what the attacker saw | server peak RSS | other room p99 before | during |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const Named& attack : attacks()) {
    if (!only.empty() && only.find("," + std::string(attack.name) + ",") == std::string::npos) continue;
    std::vector<std::string> serverArgv{server, "--port", "0", "--stats-interval", "0"};
    if (!assets.empty()) serverArgv.insert(serverArgv.end(), {"--assets", assets});
    serverArgv.insert(serverArgv.end(), attack.serverArgs.begin(), attack.serverArgs.end());
    ChildProcess process(serverArgv);
    const std::optional<uint16_t> port = process.waitUntilListening();
    if (!port) {
      std::cerr << "net_attack: the server did not start: " << process.log() << "\n";
      return 1;
    }
    ProbeRoom probe(*port);
    if (!probe.waitUntilReady()) {
      std::cerr << "net_attack: the probe room did not form\n";
      return 1;
    }
    sleepSeconds(3);
    const double start = nowSeconds();
    Outcome outcome = attack.run(AttackContext{*port, seconds});
    const double end = nowSeconds();
    const double peakMb = static_cast<double>(process.usage().peakRssKb) / 1024;
    const size_t probeLost = probe.lost();
    process.stop();
    if (std::getenv("NET_ATTACK_LOG")) std::cerr << process.log();
    if (attack.logMark && process.log().find(attack.logMark) != std::string::npos) {
      outcome.how += std::string(outcome.refused ? "; " : "; the server's log: ") + attack.logMark;
      outcome.refused = true;
    }
    size_t during = 0;
    const double p99During = probe.p99(start, end, &during);
    // The probe room's two clients call each other 30 times a second each.
    const size_t expected = static_cast<size_t>((end - start) * 60);
    std::printf("| %s (%s) | %s | %s | %.1f MB | %.2f ms | %.2f ms (%zu of ~%zu calls)%s |\n", attack.name,
                attack.what, outcome.refused ? "yes" : "no", outcome.how.c_str(),
                peakMb, probe.p99(start - 3, start) * 1000,
                p99During * 1000, during, expected, probeLost ? ", the probe room lost its connection" : "");
    std::fflush(stdout);
  }
  return 0;
}
