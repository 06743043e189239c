#include "engine/net/world/network_identity.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/net/world/net_world.h"
#include "engine/net/world/network_streamed.h"

namespace engine::net {
namespace {

Value toValue(const NetValue& value) {
  return std::visit(
      [](const auto& v) -> Value {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, NetVec3>) {
          return Value::array({v.x, v.y, v.z});
        } else if constexpr (std::is_same_v<T, NetQuat>) {
          return Value::array({v.x, v.y, v.z, v.w});
        } else if constexpr (std::is_same_v<T, IntArray>) {
          Value out = Value::array();
          for (int32_t i : v) out.push(i);
          return out;
        } else {
          return Value(v);
        }
      },
      value);
}

}  // namespace

void NetworkIdentity::describe(Fields<NetworkIdentity>& f) { f.field("viewId", &NetworkIdentity::viewId); }

NetworkId NetworkIdentity::networkId() const {
  claimPendingAssignment();
  return assignment_.id;
}

ActorNumber NetworkIdentity::owner() const {
  if (isSceneObjectId(networkId())) {
    const NetWorld* net = NetWorld::of(object().world());
    return net ? net->client_.masterActor() : 0;
  }
  return assignment_.owner;
}

bool NetworkIdentity::isMine() const {
  const NetWorld* net = NetWorld::of(object().world());
  return net && net->client_.inRoom() && networkId() != 0 && owner() == net->client_.localActor();
}

bool NetworkIdentity::rpc(std::string_view method, RpcTarget target, std::vector<NetValue> args) {
  NetWorld* net = NetWorld::of(object().world());
  if (!net || networkId() == 0) {
    log::warning("net: \"" + object().name() + "\" is not networked; call of \"" + std::string(method) + "\" ignored");
    return false;
  }
  return net->client_.call(networkId(), target, method, std::move(args));
}

void NetworkIdentity::created() {
  claimPendingAssignment();
  if (assignment_.id != 0 || viewId == 0) return;
  if (!isSceneObjectId(viewId)) {
    log::warning("net: \"" + object().name() + "\" has view id " + std::to_string(viewId) +
                 "; scene objects use 1 to " + std::to_string(kIdsPerActor - 1));
    return;
  }
  assignment_ = {viewId, kSceneActor};
  if (NetWorld* net = NetWorld::of(object().world())) net->enroll(*this);
}

void NetworkIdentity::removed() {
  if (assignment_.id == 0) return;
  if (NetWorld* net = NetWorld::of(object().world())) net->withdraw(*this);
}

void NetworkIdentity::claimPendingAssignment() const {
  if (assignment_.id != 0) return;
  NetWorld* net = NetWorld::of(object().world());
  // Only the root of the copy under way: its name is the template's.
  if (!net || !net->pending_ || object().parent() || object().name() != net->pending_->templateName) return;
  assignment_ = {net->pending_->id, net->pending_->owner};
  net->pending_.reset();
}

void NetworkIdentity::dispatch(const std::string& method, const std::vector<NetValue>& args) {
  std::vector<Value> values;
  for (const NetValue& a : args) values.push_back(toValue(a));
  bool found = false;
  // By index: an operation may add components, or remove this very object.
  for (size_t i = 0; i < object().components().size() && !object().isRemoved(); ++i) {
    Component& c = *object().components()[i];
    const OpDesc* op = c.isRemoved() || !c.type() ? nullptr : c.type()->op(method);
    if (!op) continue;
    found = true;
    std::string error;
    if (!op->invoke(c, values, error))
      log::warning("net: call of " + c.type()->name + "." + method + " on \"" + object().name() + "\": " + error);
  }
  if (!found) log::warning("net: no component of \"" + object().name() + "\" has the operation \"" + method + "\"");
}

void NetworkIdentity::writeStream(StreamWriter& out) {
  for (const auto& c : object().components())
    if (auto* streamed = dynamic_cast<NetworkStreamed*>(c.get()); streamed && !c->isRemoved()) streamed->writeStream(out);
}

void NetworkIdentity::readStream(StreamReader& in) {
  for (size_t i = 0; i < object().components().size() && !in.stopped(); ++i) {
    Component* c = object().components()[i].get();
    if (auto* streamed = dynamic_cast<NetworkStreamed*>(c); streamed && !c->isRemoved()) streamed->readStream(in);
  }
}

}  // namespace engine::net
