#include "engine/net/server/enet_server_host.h"

#include <enet/enet.h>

#include <arpa/inet.h>
#include <enet/protocol.h>
#include <poll.h>
#include <sys/socket.h>

#include "engine/net/server/lobby.h"
#include "mailbox.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/protocol/codec.h"
#include "engine/net/protocol/limits.h"
#include "outgoing_queue.h"
#include "peer_window.h"
#include "token_bucket.h"

namespace engine::net {

bool initialiseEnet() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    ok = enet_initialize() == 0;
    if (ok) std::atexit(enet_deinitialize);
  });
  return ok;
}

namespace {

// Spare peer slots beyond maxClients, so that a client over the limit is told why.
constexpr size_t kSparePeers = 8;
// Events handled per service call before the answers go out, so a flood cannot starve them.
constexpr int kMaxEventsPerService = 4096;
constexpr size_t kMaxWaitingBytesPerPeer = 1024 * 1024;
// What ENet holds for one peer, sent or not, before the rest waits in the server's own queue,
// where newer stream states replace older ones.
constexpr size_t kTransportWindowBytes = 256 * 1024;
// A peer whose own queue stays over this for kSlowPeerGraceSeconds, or ever passes four times
// it, is too slow for its room and is closed.
constexpr size_t kMaxQueuedBytesPerPeer = 1024 * 1024;
constexpr double kSlowPeerGraceSeconds = 2;
// How often time-outs, half-open handshakes and the connect rates of addresses are looked at [s].
constexpr double kSweepIntervalSeconds = 0.1;
// The longest a worker waits for traffic or mail before ENet looks at its resends and time-outs.
constexpr int kMaxWaitMs = 50;
constexpr double kForgetAddressSeconds = 10;
constexpr size_t kMaxTrackedAddresses = 100000;
// One socket carries every client of a worker: room for bursts of thousands of datagrams (the system caps
// it at net.core.rmem_max / wmem_max).
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;

double secondsNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Bytes handed to ENet for one peer and not yet freed by it (sent and acknowledged, or dropped).
// Each packet holds a reference, so the count outlives its connection safely.
struct TransportBytes {
  size_t bytes = 0;
  size_t references = 1;

  static void release(TransportBytes* t) {
    if (--t->references == 0) delete t;
  }
  static void packetFreed(ENetPacket* packet) {
    auto* t = static_cast<TransportBytes*>(packet->userData);
    t->bytes -= packet->dataLength;
    release(t);
  }
};

struct Connection {
  explicit Connection(ENetPeer* p) : peer(p), inTransport(new TransportBytes) {}
  Connection(Connection&& other) noexcept
      : peer(other.peer), queue(std::move(other.queue)), inTransport(std::exchange(other.inTransport, nullptr)),
        overSince(other.overSince), closing(other.closing), listed(other.listed), cause(other.cause) {}
  Connection& operator=(Connection&&) = delete;
  ~Connection() {
    if (inTransport) TransportBytes::release(inTransport);
  }

  ENetPeer* peer = nullptr;
  OutgoingQueue queue;
  TransportBytes* inTransport;
  double overSince = -1;  // since when the queue is over its bound
  bool closing = false;
  bool listed = false;  // in the list of connections with something to send or close
  DisconnectCause cause = DisconnectCause::ServerShutdown;
};

// New connections a second from each address, over every worker: a flood of forged connects is
// refused before ENet gives it a peer slot.
class ConnectGate {
 public:
  explicit ConnectGate(double rate) : rate_(rate) {}

  bool admit(enet_uint32 address, double now) {
    std::lock_guard lock(mutex_);
    auto it = rates_.find(address);
    if (it == rates_.end()) {
      if (rates_.size() >= kMaxTrackedAddresses) return false;
      it = rates_.emplace(address, ConnectRate{TokenBucket(rate_, now, 2 * rate_), now}).first;
    }
    it->second.lastUsed = now;
    return it->second.bucket.take(now);
  }

  // Forgets the addresses quiet for a while; whichever worker comes first each interval does it.
  void sweep(double now) {
    std::lock_guard lock(mutex_);
    if (now < nextSweep_) return;
    nextSweep_ = now + kSweepIntervalSeconds;
    for (auto it = rates_.begin(); it != rates_.end();)
      it = now - it->second.lastUsed > kForgetAddressSeconds ? rates_.erase(it) : std::next(it);
  }

 private:
  struct ConnectRate {
    TokenBucket bucket;
    double lastUsed;
  };
  const double rate_;
  std::mutex mutex_;
  std::unordered_map<enet_uint32, ConnectRate> rates_;
  double nextSweep_ = 0;
};

// What one worker receives from the others.
struct ForPeer {  // a message for a client whose connection is here
  ClientId client;
  EncodedMessage message;
};
using SnapshotAnswer = std::promise<ServerSnapshot>;
using Mail = std::variant<ForPeer, RoomRequest, ClientNotice, SnapshotAnswer*>;

class EnetWorker;

// What the workers of one server share.
struct Workers {
  Workers(const ServerSettings& settings, size_t count)
      : lobby(settings, count), gate(settings.maxConnectsPerSecondPerAddress) {}
  Lobby lobby;
  ConnectGate gate;
  std::vector<std::unique_ptr<EnetWorker>> all;
  std::atomic<bool> stopping{false};
};

// The worker whose host is being serviced on this thread: ENet's intercept callback has no
// context of its own.
thread_local class EnetWorker* servicing = nullptr;

// One thread's share of the server: its own ENet host on the shared port, its connections, the
// clients on them and the rooms they created.
class EnetWorker final : private ServerLink, private WorkerLink {
 public:
  EnetWorker(const ServerSettings& settings, ENetHost* host, size_t index, Workers& workers)
      : host_(host), index_(index), workers_(workers),
        server_(settings, *this, workers.lobby, index, *this), peerWindow_(host),
        halfOpenSince_(peerWindow_.capacity(), -1.0) {
    host_->intercept = &EnetWorker::intercept;
  }

  ~EnetWorker() override {
    peerWindow_.showAll();
    enet_host_destroy(host_);
  }

  Mailbox<Mail>& mailbox() { return mailbox_; }
  const RoomServer& server() const { return server_; }

  // Serves until the server stops, then says goodbye to this worker's clients.
  void run() {
    servicing = this;
    std::vector<Mail> mail;
    pollfd waits[2] = {{static_cast<int>(host_->socket), POLLIN, 0}, {mailbox_.fd(), POLLIN, 0}};
    while (!workers_.stopping) {
      const bool eventsLeft = serviceEnet();
      mailbox_.takeAll(mail);
      for (Mail& m : mail) deliver(m);
      mail.clear();
      const double now = secondsNow();
      // The time-outs walk every client: a few times a second is soon enough, and a busy server
      // serves thousands of times a second.
      if (now >= nextSweep_) {
        nextSweep_ = now + kSweepIntervalSeconds;
        server_.tick(now);
        expireHalfOpen(now);
        peerWindow_.narrow();
        workers_.gate.sweep(now);
      }
      sendPending(now);
      // Events ENet has already read wait in ENet, not in the socket: they go at once.
      const int untilSweep = static_cast<int>(std::max(0.0, nextSweep_ - secondsNow()) * 1000) + 1;
      if (poll(waits, 2, eventsLeft ? 0 : std::min(kMaxWaitMs, untilSweep)) < 0 && errno != EINTR)
        log::error("a worker of the server could not wait for traffic");
    }
    sayGoodbye();
    servicing = nullptr;
  }

 private:
  static ClientId idOf(const ENetPeer* peer) {
    return static_cast<ClientId>(reinterpret_cast<uintptr_t>(peer->data));
  }
  // Ids carry the worker of their connection: id % workers.
  size_t workerOf(ClientId client) const { return client % workers_.all.size(); }
  ClientId newClientId() {
    const uint64_t count = workers_.all.size();
    const uint64_t lastSerial = (uint64_t{UINT32_MAX} - index_) / count;
    ClientId id = 0;
    do {
      if (++nextSerial_ > lastSerial) nextSerial_ = 1;
      id = static_cast<ClientId>(nextSerial_ * count + index_);
    } while (connections_.contains(id));
    return id;
  }

  // Handles what has come, up to kMaxEventsPerService events; true when that left some.
  bool serviceEnet() {
    ENetEvent event;
    int handled = 0;
    int result = enet_host_service(host_, &event, 0);
    while (result > 0) {
      handle(event);
      if (++handled == kMaxEventsPerService) return true;
      // What the last read brought first; a service call (which walks every peer) only for the
      // next read from the socket.
      result = enet_host_check_events(host_, &event);
      if (result == 0) result = enet_host_service(host_, &event, 0);
    }
    if (result < 0) log::error("the server's socket failed while waiting for traffic");
    return false;
  }

  void deliver(Mail& mail) {
    if (auto* forPeer = std::get_if<ForPeer>(&mail)) {
      auto it = connections_.find(forPeer->client);
      if (it == connections_.end() || it->second.closing) return;
      it->second.queue.push(std::move(forPeer->message));
      list(it->first, it->second);
    } else if (auto* request = std::get_if<RoomRequest>(&mail)) {
      server_.onRequest(std::move(*request));
    } else if (auto* notice = std::get_if<ClientNotice>(&mail)) {
      server_.onNotice(*notice, secondsNow());
    } else {
      std::get<SnapshotAnswer*>(mail)->set_value(server_.snapshot());
    }
  }

  void sayGoodbye() {
    server_.shutdown();
    sendPending(secondsNow());
    // Give the goodbyes up to half a second to be acknowledged, then say them once more
    // without waiting, so that a client that did not answer in time still learns why.
    const double until = secondsNow() + 0.5;
    while (!connections_.empty() && secondsNow() < until) {
      ENetEvent event;
      if (enet_host_service(host_, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT)
        connections_.erase(idOf(event.peer));
    }
    for (auto& [id, c] : connections_) enet_peer_disconnect_now(c.peer, static_cast<enet_uint32>(c.cause));
    connections_.clear();
  }

  void handle(ENetEvent& event) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        const ClientId id = newClientId();
        event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        const uint32_t timeout = server_.settings().peerTimeoutMs;
        enet_peer_timeout(event.peer, 0, timeout, std::max(timeout, kResendGiveUpMs));
        halfOpenSince_[static_cast<size_t>(event.peer - host_->peers)] = -1;
        connections_.emplace(id, Connection(event.peer));
        server_.onConnected(id, secondsNow(), event.peer->address.host);
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        auto it = connections_.find(idOf(event.peer));
        if (it != connections_.end() && !it->second.closing)
          server_.onPacket(it->first, {event.packet->data, event.packet->dataLength}, secondsNow());
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const ClientId id = idOf(event.peer);
        if (connections_.erase(id) > 0) server_.onDisconnected(id);
        break;
      }
      case ENET_EVENT_TYPE_NONE: break;
    }
  }

  void send(ClientId client, const Message& message) override {
    if (workerOf(client) != index_) {
      std::optional<EncodedMessage> encoded = encodeForQueue(message);
      if (!encoded) return log::error("a message to client " + std::to_string(client) + " did not fit the wire format");
      return workers_.all[workerOf(client)]->mailbox().post(ForPeer{client, std::move(*encoded)});
    }
    auto it = connections_.find(client);
    if (it == connections_.end() || it->second.closing) return;
    if (!it->second.queue.push(message))
      log::error("a message to client " + std::to_string(client) + " did not fit the wire format");
    list(it->first, it->second);
  }

  // Only ever for a client of this worker: a client's own side is where its connection is.
  void disconnect(ClientId client, DisconnectCause cause) override {
    auto it = connections_.find(client);
    if (it == connections_.end()) return;
    it->second.closing = true;
    it->second.cause = cause;
    list(it->first, it->second);
  }

  void toWorker(size_t worker, RoomRequest request) override {
    workers_.all[worker]->mailbox().post(std::move(request));
  }
  void toWorker(size_t worker, ClientNotice notice) override { workers_.all[worker]->mailbox().post(notice); }

  void list(ClientId id, Connection& c) {
    if (c.listed) return;
    c.listed = true;
    listed_.push_back(id);
  }

  // Only the connections with something queued or to close: a busy server sends thousands of
  // times a second, and most of its clients have nothing waiting each time.
  void sendPending(double now) {
    std::vector<std::pair<ClientId, std::string>> tooSlow;
    std::swap(listed_, working_);
    for (ClientId id : working_) {
      auto it = connections_.find(id);
      if (it == connections_.end()) continue;
      Connection& c = it->second;
      c.listed = false;
      server_.stats().supersededStates += c.queue.takeSupersededCount();
      if (c.inTransport->bytes < kTransportWindowBytes)
        for (Bytes& packet : c.queue.take(kTransportWindowBytes - c.inTransport->bytes)) toTransport(c, packet);
      // What waits behind a full transport window goes at a later call.
      if (!c.queue.empty()) list(id, c);
      // The disconnect waits for what is queued, so a refusal's reason arrives first.
      if (c.closing) {
        if (c.queue.empty() && c.peer->state == ENET_PEER_STATE_CONNECTED)
          enet_peer_disconnect_later(c.peer, static_cast<enet_uint32>(c.cause));
        continue;
      }
      if (c.queue.bytes() <= kMaxQueuedBytesPerPeer) {
        c.overSince = -1;
        continue;
      }
      if (c.overSince < 0) c.overSince = now;
      if (now - c.overSince > kSlowPeerGraceSeconds || c.queue.bytes() > 4 * kMaxQueuedBytesPerPeer)
        tooSlow.emplace_back(id, "fell behind: " + std::to_string(c.queue.bytes() / 1024) +
                                     " KB waited for it, more than the " +
                                     std::to_string(kMaxQueuedBytesPerPeer / 1024) + " KB a client may keep waiting");
    }
    working_.clear();
    for (const auto& [id, why] : tooSlow) closeTooSlow(id, why);
    enet_host_flush(host_);
  }

  void toTransport(Connection& c, const Bytes& data) {
    ENetPacket* packet = enet_packet_create(data.data(), data.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return;
    packet->userData = c.inTransport;
    packet->freeCallback = &TransportBytes::packetFreed;
    ++c.inTransport->references;
    c.inTransport->bytes += packet->dataLength;
    if (enet_peer_send(c.peer, 0, packet) < 0) enet_packet_destroy(packet);
  }

  // What waits for the peer is given up and it is told the cause at once; the room server closes
  // it as for any refusal.
  void closeTooSlow(ClientId id, const std::string& why) {
    Connection& c = connections_.at(id);
    c.queue.clear();
    server_.onTooSlow(id, why);
    c.queue.clear();  // the refusal's reason could only wait behind what ENet holds
    enet_peer_disconnect(c.peer, static_cast<enet_uint32>(DisconnectCause::TooSlow));
  }

  // ENet keeps a peer whose handshake never completes for up to half a minute; forged connects
  // would fill every slot so. They go after halfOpenTimeoutSeconds.
  void expireHalfOpen(double now) {
    const double limit = server_.settings().halfOpenTimeoutSeconds;
    for (size_t i = 0; i < host_->peerCount; ++i) {
      ENetPeer& peer = host_->peers[i];
      const bool halfOpen = peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                            peer.state == ENET_PEER_STATE_CONNECTION_PENDING ||
                            peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
      if (!halfOpen) {
        halfOpenSince_[i] = -1;
      } else if (halfOpenSince_[i] < 0) {
        halfOpenSince_[i] = now;
      } else if (now - halfOpenSince_[i] > limit) {
        enet_peer_reset(&peer);
        halfOpenSince_[i] = -1;
        ++server_.stats().expiredHalfOpen;
      }
    }
  }

  // Sees every datagram before ENet does: a connect command over its address's rate is dropped
  // unread, before it can take a peer slot.
  static int intercept(ENetHost* host, ENetEvent*) {
    EnetWorker* self = servicing;
    if (!self || self->host_ != host || host->receivedDataLength < sizeof(ENetProtocolHeader) + 1) return 0;
    const enet_uint16 peerId = ENET_NET_TO_HOST_16(reinterpret_cast<const ENetProtocolHeader*>(host->receivedData)->peerID);
    if ((peerId & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK)) != ENET_PROTOCOL_MAXIMUM_PEER_ID)
      return 0;  // for a peer that exists: not a connect
    const size_t headerBytes = (peerId & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
    if (host->receivedDataLength <= headerBytes ||
        (host->receivedData[headerBytes] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
      return 0;
    if (self->workers_.gate.admit(host->receivedAddress.host, secondsNow())) {
      self->peerWindow_.widenForConnect();
      return 0;
    }
    ++self->server_.stats().refusedConnects;
    return 1;
  }

  ENetHost* host_;
  const size_t index_;
  Workers& workers_;
  RoomServer server_;
  PeerWindow peerWindow_;
  Mailbox<Mail> mailbox_;
  std::unordered_map<ClientId, Connection> connections_;
  std::vector<ClientId> listed_;   // connections with something to send or close, each once
  std::vector<ClientId> working_;  // those being sent for; kept for its capacity
  uint64_t nextSerial_ = 0;
  std::vector<double> halfOpenSince_;  // by peer slot; -1 when not half-open
  double nextSweep_ = 0;
};

class EnetServerHostImpl final : public EnetServerHost {
 public:
  EnetServerHostImpl(std::unique_ptr<Workers> workers, uint16_t port) : workers_(std::move(workers)), port_(port) {
    for (auto& worker : workers_->all) threads_.emplace_back([w = worker.get()] { w->run(); });
  }
  ~EnetServerHostImpl() override { shutdown(); }

  uint16_t port() const override { return port_; }

  ServerSnapshot snapshot() override {
    ServerSnapshot sum;
    if (threads_.empty()) {  // stopped: the workers' state is this thread's to read
      for (auto& worker : workers_->all) sum += worker->server().snapshot();
      return sum;
    }
    std::vector<SnapshotAnswer> answers(workers_->all.size());
    for (size_t i = 0; i < answers.size(); ++i) workers_->all[i]->mailbox().post(&answers[i]);
    for (SnapshotAnswer& answer : answers) sum += answer.get_future().get();
    return sum;
  }

  void shutdown() override {
    if (threads_.empty()) return;
    workers_->stopping = true;
    for (auto& worker : workers_->all) worker->mailbox().wake();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

 private:
  std::unique_ptr<Workers> workers_;
  uint16_t port_;
  std::vector<std::thread> threads_;
};

// A host on `address`; with `shared`, one of several on the same port (SO_REUSEPORT, set before
// the bind), among which the system spreads the clients by their address.
ENetHost* openHost(const ServerSettings& settings, const ENetAddress& address, bool shared) {
  ENetHost* host = enet_host_create(shared ? nullptr : &address, settings.maxClients + kSparePeers, 1, 0, 0);
  if (!host) return nullptr;
  if (shared) {
    const int one = 1;
    if (setsockopt(host->socket, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0 ||
        enet_socket_bind(host->socket, &address) != 0) {
      enet_host_destroy(host);
      return nullptr;
    }
    host->address = address;
  }
  host->maximumPacketSize = kMaxPacketBytes;
  // ENet's own cap per address, half-open peers included; a few past the room server's, so that
  // the room server can tell the first clients over it why.
  host->duplicatePeers = settings.maxClientsPerAddress + kSparePeers;
  host->maximumWaitingData = kMaxWaitingBytesPerPeer;
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
  // With port 0 the socket knows the port the system chose.
  ENetAddress bound{};
  if (enet_socket_get_address(host->socket, &bound) == 0) host->address.port = bound.port;
  return host;
}

// Sockets sharing a port also share it with any other program that asks for the same; so that
// a second server on a port in use fails as with one socket, the port is tried alone first.
bool portIsFree(const ENetAddress& address) {
  const ENetSocket probe = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (probe == ENET_SOCKET_NULL) return false;
  const bool free = enet_socket_bind(probe, &address) == 0;
  enet_socket_destroy(probe);
  return free;
}

}  // namespace

std::unique_ptr<EnetServerHost> EnetServerHost::open(const ServerSettings& settings, std::string& error) {
  if (!initialiseEnet()) {
    error = "ENet could not be initialised";
    return nullptr;
  }
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, settings.bindAddress.c_str()) != 0) {
    error = "\"" + settings.bindAddress + "\" is not an IPv4 address";
    return nullptr;
  }
  address.port = settings.port;
  const size_t count = std::max<size_t>(settings.workers, 1);
  const bool shared = count > 1;
  auto workers = std::make_unique<Workers>(settings, count);
  if (!shared || address.port == 0 || portIsFree(address)) {
    for (size_t i = 0; i < count; ++i) {
      ENetHost* host = openHost(settings, address, shared);
      if (!host) break;
      address.port = host->address.port;  // the rest join the first one's port
      workers->all.push_back(std::make_unique<EnetWorker>(settings, host, i, *workers));
    }
  }
  if (workers->all.size() < count) {
    error = "cannot listen on " + settings.bindAddress + ":" + std::to_string(settings.port) +
            " (the port may be in use)";
    return nullptr;
  }
  return std::make_unique<EnetServerHostImpl>(std::move(workers), address.port);
}

}  // namespace engine::net
