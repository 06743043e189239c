#pragma once
// The networking service joined to the engine: it delivers the service's traffic between frames
// (creations, removals, remote calls, stream reads, scene loads) and writes the streams of the
// objects owned here at the stream rate. Notifications reach the client's subscribers as they
// are delivered.
//
// After a scene load arrives, delivery waits until the scene has loaded, so that what follows it
// (the creations a joining device is sent, a call right after the load) meets the new scene.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/net/net_client.h"
#include "engine/net/world/network_identity.h"

namespace engine::net {

// The remote calls this device received and did not run. Each kind is logged once; the counts
// go on.
struct RefusedCalls {
  uint64_t undeclared = 0;      // no component of the object declares the operation remote
  uint64_t wrongArguments = 0;  // declared, but not with the arguments sent
  uint64_t missingObject = 0;   // the object is not here (it may have just gone)
  uint64_t total() const { return undeclared + wrongArguments + missingObject; }
};

class NetWorld final : public System {
 public:
  // Joins `engine` as a system until destroyed. Both must outlive it.
  NetWorld(Engine& engine, NetClient& client);
  ~NetWorld() override;
  NetWorld(const NetWorld&) = delete;
  NetWorld& operator=(const NetWorld&) = delete;

  // The service of the world `world` belongs to; null when none is joined to it.
  static NetWorld* of(const World& world);

  NetClient& client() { return client_; }

  // Networked creation: a copy of the template, owned here, returned at once with its created
  // moments run; null when there is no such template or the service refuses.
  Object* instantiate(std::string_view templateName, const Vec3& position, const Quat& rotation,
                      uint8_t group = 0);
  // Networked removal, by the owner or the master client: the copies go on every device, this
  // one now. Removing an object owned here in any other way is networked as well.
  bool destroy(Object& object);
  Object* find(NetworkId id) const;

  // The actor that sent the remote call running now, as the server stamped it (this device's
  // own actor for its own share of a call); empty outside a remote call. An operation that only
  // the master client or an object's owner may call checks it before it acts.
  std::optional<ActorNumber> currentCallSender() const { return callSender_; }
  const RefusedCalls& refusedCalls() const { return refused_; }

  void runPhase(FramePhase phase, Engine& engine) override;

 private:
  friend class NetworkIdentity;
  struct Pending {
    NetworkId id = 0;
    ActorNumber owner = 0;
    std::string templateName;
  };

  enum class Refusal { Undeclared, WrongArguments, MissingObject };

  void deliver();
  void deliverCall(const events::RpcReceived& call);
  void refuse(Refusal kind, const std::string& detail);
  // Makes the local copy of a networked object, its identity set before its created moments.
  Object* makeCopy(const Object& original, const NetObject& object);
  void writeStreams();
  void enroll(NetworkIdentity& identity);
  void withdraw(NetworkIdentity& identity);

  Engine& engine_;
  NetClient& client_;
  // By id, so streams go out in id order. An identity leaves this map in its removed moment, so
  // no entry outlives its component; plain pointers also keep it apart from which world is the
  // current one.
  std::map<NetworkId, NetworkIdentity*> identities_;
  StreamWriter stream_;  // kept between writes, so that streaming allocates nothing once grown
  std::optional<Pending> pending_;  // the networked creation under way
  std::optional<ActorNumber> callSender_;
  RefusedCalls refused_;
  uint32_t loggedRefusals_ = 0;  // one bit per Refusal
};

}  // namespace engine::net
