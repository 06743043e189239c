#pragma once
// The network identity of a scene object: its network id, its owner, and the way remote calls and
// state streams reach its components.
//
// An object made by networked creation gets its identity from the service, already inside its
// created moments. An object placed in a scene carries `viewId`, the same on every device that
// loads the scene; the master client counts as its owner.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/net/protocol/messages.h"
#include "engine/net/stream.h"

namespace engine {
template <class T>
class Fields;
}

namespace engine::net {

class NetWorld;

class NetworkIdentity final : public Component {
 public:
  // Scene objects only: 1 to 999999, unique in the scene; 0 on templates.
  int viewId = 0;

  static void describe(Fields<NetworkIdentity>& f);

  // 0 until the object is networked.
  NetworkId networkId() const;
  ActorNumber owner() const;
  bool isMine() const;

  // A remote call of the operation `method` on this object on the target devices. Refused here
  // (false, logged) unless a component of the object declares it with remoteOp and these
  // argument types, since the receivers refuse anything else.
  bool rpc(std::string_view method, RpcTarget target, std::vector<NetValue> args = {});

  void created() override;
  void removed() override;

 private:
  friend class NetWorld;
  struct Assignment {
    NetworkId id = 0;
    ActorNumber owner = 0;
  };

  // Takes the identity that a networked creation under way holds for this copy.
  void claimPendingAssignment() const;
  enum class CallFit { Fits, Undeclared, WrongArguments };
  // Whether a component of the object declares `method` remote with these argument types.
  CallFit fit(std::string_view method, const std::vector<NetValue>& args) const;
  // Runs `method` on every component of the object that declares it remote with these argument
  // types; `error` says why nothing ran.
  CallFit dispatch(const std::string& method, const std::vector<NetValue>& args, std::string& error);
  void writeStream(StreamWriter& out);
  void readStream(StreamReader& in);

  mutable Assignment assignment_;
};

}  // namespace engine::net
