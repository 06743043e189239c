/*
 * Gives an object an id and an owner on the network, carries calls to operations of its
 * components, and streams component state. The id comes either from the spawn that NetWorld holds
 * as pending or from the scene's viewId, and lands in assignment_, where id 0 means not networked.
 * An outgoing call has to pass fit() on the local components before it is sent. dispatch() applies
 * the same exact type check to a call's arguments, then runs it on every live component that
 * declares the method remote.
 */
#include "engine/net/world/network_identity.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/net/world/net_world.h"
#include "engine/net/world/network_streamed.h"

namespace engine::net {
namespace {

// Vectors and rotations become plain number arrays, a rotation with w last, so {1, 2, 3} reaches
// the operation as a three-element array.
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

ValueType wireType(RemoteArg arg) {
  switch (arg) {
    case RemoteArg::Bool: return ValueType::Bool;
    case RemoteArg::Int: return ValueType::Int32;
    case RemoteArg::Float: return ValueType::Float32;
    case RemoteArg::String: return ValueType::String;
    case RemoteArg::Vector3: return ValueType::Vector3;
    case RemoteArg::Rotation: return ValueType::Rotation;
    case RemoteArg::IntList: return ValueType::IntArray;
  }
  // Reached only by a value without a case above, which would then be checked as a Bool.
  return ValueType::Bool;
}

// Exact types and count: a received value is never converted into another kind.
bool argumentsFit(const OpDesc& op, const std::vector<NetValue>& args) {
  // Must come before the loop, which indexes both lists by the same i.
  if (args.size() != op.remoteArgs.size()) return false;
  for (size_t i = 0; i < args.size(); ++i)
    if (typeOf(args[i]) != wireType(op.remoteArgs[i])) return false;
  return true;
}

std::string listTypes(const std::vector<ValueType>& types) {
  std::string out = "(";
  for (size_t i = 0; i < types.size(); ++i) out += (i ? ", " : "") + std::string(typeName(types[i]));
  return out + ")";
}

std::string describeArgs(const std::vector<NetValue>& args) {
  std::vector<ValueType> types;
  for (const NetValue& a : args) types.push_back(typeOf(a));
  return listTypes(types);
}

std::string describeDeclared(const OpDesc& op) {
  std::vector<ValueType> types;
  for (RemoteArg a : op.remoteArgs) types.push_back(wireType(a));
  return listTypes(types);
}

}  // namespace

void NetworkIdentity::describe(Fields<NetworkIdentity>& f) { f.field("viewId", &NetworkIdentity::viewId); }

// Claims first, so the id is right even when it is asked for before created() has run.
NetworkId NetworkIdentity::networkId() const {
  claimPendingAssignment();
  return assignment_.id;
}

ActorNumber NetworkIdentity::owner() const {
  // A scene object belongs to whoever is master at the moment, so its owner is looked up on each
  // call and not read from assignment_. The networkId() call also makes any pending claim, which
  // the last line relies on.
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
  // Checked against this object's own components, so a wrong name or type shows up at the caller.
  // An Int passed to an operation declared with Float is refused, since nothing is converted.
  if (const CallFit f = fit(method, args); f != CallFit::Fits) {
    log::error("net: \"" + object().name() + "\" has no remote operation \"" + std::string(method) + "\"" +
               (f == CallFit::WrongArguments ? " taking " + describeArgs(args) : std::string()) + "; not sent");
    return false;
  }
  return net->client_.call(networkId(), target, method, std::move(args));
}

void NetworkIdentity::created() {
  // Goes before the viewId test: a spawned copy keeps the id of its spawn, whatever viewId its
  // template carried.
  claimPendingAssignment();
  if (assignment_.id != 0 || viewId == 0) return;
  if (!isSceneObjectId(viewId)) {
    log::warning("net: \"" + object().name() + "\" has view id " + std::to_string(viewId) +
                 "; scene objects use 1 to " + std::to_string(kIdsPerActor - 1));
    return;
  }
  // Set before enroll(), which is handed nothing but this identity.
  assignment_ = {viewId, kSceneActor};
  if (NetWorld* net = NetWorld::of(object().world())) net->enroll(*this);
}

void NetworkIdentity::removed() {
  // Reads the field and not networkId(), which could claim a pending spawn for an object that is
  // going away.
  if (assignment_.id == 0) return;
  if (NetWorld* net = NetWorld::of(object().world())) net->withdraw(*this);
}

void NetworkIdentity::claimPendingAssignment() const {
  if (assignment_.id != 0) return;
  NetWorld* net = NetWorld::of(object().world());
  // Only the root of the copy under way: its name is the template's.
  if (!net || !net->pending_ || object().parent() || object().name() != net->pending_->templateName) return;
  assignment_ = {net->pending_->id, net->pending_->owner};
  // Emptied once its values are copied, so a second object of the same name cannot take the same
  // id.
  net->pending_.reset();
}

// One matching component is enough. If one declares the method with Int and another with String, a
// String call fits; WrongArguments means the method was found, but never with these types.
NetworkIdentity::CallFit NetworkIdentity::fit(std::string_view method, const std::vector<NetValue>& args) const {
  CallFit result = CallFit::Undeclared;
  for (const auto& c : object().components()) {
    const OpDesc* op = c->isRemoved() || !c->type() ? nullptr : c->type()->op(method);
    if (!op || !op->remote) continue;
    if (argumentsFit(*op, args)) return CallFit::Fits;
    result = CallFit::WrongArguments;
  }
  return result;
}

NetworkIdentity::CallFit NetworkIdentity::dispatch(const std::string& method, const std::vector<NetValue>& args,
                                                   std::string& error) {
  std::vector<Value> values;
  for (const NetValue& a : args) values.push_back(toValue(a));
  CallFit result = CallFit::Undeclared;
  bool ran = false;
  // By index: an operation may add components, or remove this very object.
  for (size_t i = 0; i < object().components().size() && !object().isRemoved(); ++i) {
    Component& c = *object().components()[i];
    const OpDesc* op = c.isRemoved() || !c.type() ? nullptr : c.type()->op(method);
    if (!op || !op->remote) continue;
    std::string invalid;
    if (!argumentsFit(*op, args)) {
      invalid = "declared " + describeDeclared(*op) + ", sent " + describeArgs(args);
    } else if (op->invoke(c, values, invalid)) {
      ran = true;
      continue;
    }
    result = CallFit::WrongArguments;
    error = c.type()->name + "." + method + ": " + invalid;
  }
  // One component that ran outweighs others that refused. The error may still hold such a refusal,
  // so it describes the outcome only when the result is not Fits.
  if (ran) return CallFit::Fits;
  if (result == CallFit::Undeclared) error = "no component of \"" + object().name() + "\" declares \"" + method + "\" remote";
  return result;
}

// Component order is the layout of the stream, and no marker is written here between components.
// The reading side needs the same streamed components in the same order, each reading what its
// counterpart wrote.
void NetworkIdentity::writeStream(StreamWriter& out) {
  for (const auto& c : object().components())
    if (auto* streamed = dynamic_cast<NetworkStreamed*>(c.get()); streamed && !c->isRemoved()) streamed->writeStream(out);
}

void NetworkIdentity::readStream(StreamReader& in) {
  // Stops as soon as the reader does, which leaves the remaining components as they were.
  for (size_t i = 0; i < object().components().size() && !in.stopped(); ++i) {
    Component* c = object().components()[i].get();
    if (auto* streamed = dynamic_cast<NetworkStreamed*>(c); streamed && !c->isRemoved()) streamed->readStream(in);
  }
}

}  // namespace engine::net
