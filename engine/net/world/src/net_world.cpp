/*
 * Joins the network client to the engine's world: events become scene loads, object copies,
 * removals, calls and stream reads, and streams of objects owned here go out. Between frames
 * runPhase() updates the client and then delivers its events; at the end of a frame it writes
 * streams and updates again. identities_ maps network ids to the components in the world, while
 * the client keeps its own list of objects, so each creation or removal has to reach both.
 */
#include "engine/net/world/net_world.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/net/world/net_math.h"

namespace engine::net {
namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace

NetWorld::NetWorld(Engine& engine, NetClient& client) : engine_(engine), client_(client) {
  registry().add<NetworkIdentity>("NetworkIdentity");
  engine_.addSystem(this);
}

NetWorld::~NetWorld() {
  engine_.removeSystem(this);
}

NetWorld* NetWorld::of(const World& world) { return world.engine().system<NetWorld>(); }

Object* NetWorld::instantiate(std::string_view templateName, const Vec3& position, const Quat& rotation,
                              uint8_t group) {
  // Checked before the client is asked, so a missing template uses up no id and sends nothing.
  const Object* original = engine_.world().findTemplate(templateName);
  if (!original) {
    log::error("net: no template named \"" + std::string(templateName) + "\" to create over the network");
    return nullptr;
  }
  const std::optional<NetworkId> id = client_.createObject(templateName, toNet(position), toNet(rotation), group);
  if (!id) return nullptr;
  // createObject() has just stored the object, so findObject() is not null here. As the client
  // makes no ObjectCreated event for it, deliver() does not make a second copy.
  return makeCopy(*original, *client_.findObject(*id));
}

bool NetWorld::destroy(Object& object) {
  NetworkIdentity* identity = object.get<NetworkIdentity>();
  const NetworkId id = identity ? identity->networkId() : 0;
  if (id == 0 || isSceneObjectId(id)) {
    log::warning("net: \"" + object.name() + "\" was not created over the network; not removed");
    return false;
  }
  // The client goes first: if it refuses, the local object stays. Once it has dropped the id,
  // withdraw() no longer sees the object as owned here and sends no second removal.
  if (!client_.destroyObject(id)) return false;
  engine_.world().destroy(&object);
  return true;
}

Object* NetWorld::find(NetworkId id) const {
  auto it = identities_.find(id);
  return it == identities_.end() ? nullptr : &it->second->object();
}

void NetWorld::runPhase(FramePhase phase, Engine& engine) {
  const double now = engine.clock().realTime;  // the service's rates are wall-clock rates
  if (phase == FramePhase::BetweenFrames) {
    client_.update(now);
    deliver();
  } else if (phase == FramePhase::EndOfFrame) {
    // Streams are written before the update so that they can leave in the same frame if a send is
    // due. What this update receives waits for the next delivery between frames.
    if (client_.streamWriteDue(now)) writeStreams();
    client_.update(now);
  }
}

void NetWorld::deliver() {
  // Asked again before each event, so a scene load stops the loop and later events stay queued in
  // the client.
  while (!engine_.loadPending()) {
    std::optional<NetEvent> event = client_.pollEvent();
    if (!event) return;
    std::visit(
        Overloaded{
            [&](const events::SceneLoadRequested& e) { engine_.loadScene(e.sceneName); },
            [&](const events::ObjectCreated& e) {
              const Object* original = engine_.world().findTemplate(e.object.templateName);
              if (!original) {
                log::error("net: no template named \"" + e.object.templateName + "\" for object " +
                           std::to_string(e.object.id));
                return;
              }
              makeCopy(*original, e.object);
            },
            [&](const events::ObjectDestroyed& e) {
              if (Object* o = find(e.id)) engine_.world().destroy(o);
            },
            [&](const events::RpcReceived& e) { deliverCall(e); },
            [&](events::StreamReceived& e) {
              // Stream values for an object with no copy here are dropped without a count.
              if (Object* o = find(e.id)) {
                StreamReader in(std::move(e.values));
                o->get<NetworkIdentity>()->readStream(in);
              }
            },
            [](const auto&) {},  // notifications: the client's subscribers have them
        },
        *event);
  }
}

void NetWorld::deliverCall(const events::RpcReceived& call) {
  const std::string what = "a call of \"" + call.method + "\" from player " + std::to_string(call.sender) +
                           " on object " + std::to_string(call.id);
  Object* o = find(call.id);
  if (!o) return refuse(Refusal::MissingObject, what + ", which is not here");
  // Kept and put back, so a call delivered while another is running does not lose the outer call's
  // sender.
  const std::optional<ActorNumber> outer = callSender_;
  callSender_ = call.sender;
  std::string error;
  const NetworkIdentity::CallFit fit = o->get<NetworkIdentity>()->dispatch(call.method, call.args, error);
  callSender_ = outer;
  if (fit == NetworkIdentity::CallFit::Undeclared) refuse(Refusal::Undeclared, what + ": " + error);
  else if (fit == NetworkIdentity::CallFit::WrongArguments) refuse(Refusal::WrongArguments, what + ": " + error);
}

void NetWorld::refuse(Refusal kind, const std::string& detail) {
  switch (kind) {
    case Refusal::Undeclared: ++refused_.undeclared; break;
    case Refusal::WrongArguments: ++refused_.wrongArguments; break;
    case Refusal::MissingObject: ++refused_.missingObject; break;
  }
  // Undeclared, WrongArguments and MissingObject use the bits 1, 2 and 4. The counters above go up
  // before the early return, so silent refusals count too.
  const uint32_t bit = 1u << static_cast<unsigned>(kind);
  if (loggedRefusals_ & bit) return;
  loggedRefusals_ |= bit;
  log::warning("net: refused " + detail + " (later refusals of this kind are only counted)");
}

Object* NetWorld::makeCopy(const Object& original, const NetObject& object) {
  // Set before the copy is made, so that its identity can claim the id and the owner during the
  // created moments.
  pending_ = Pending{object.id, object.owner, object.templateName};
  Object* copy = engine_.world().instantiate(original, fromNet(object.position), fromNet(object.rotation));
  pending_.reset();
  // The created moments may already have removed the copy; enrolling it then would leave an entry
  // for an object that is gone.
  if (copy->isRemoved()) return copy;
  NetworkIdentity* identity = copy->get<NetworkIdentity>();
  // A template without an identity still works over the network, but its copy gets one only after
  // its created moments.
  if (!identity) identity = copy->add<NetworkIdentity>();
  identity->assignment_ = {object.id, object.owner};
  enroll(*identity);
  return copy;
}

void NetWorld::writeStreams() {
  for (const auto& [id, identity] : identities_) {
    // Scene objects have no stream, and other owners' objects are only read here.
    if (isSceneObjectId(id) || !client_.isMine(id)) continue;
    stream_.clear();
    identity->writeStream(stream_);
    if (!stream_.empty()) client_.writeStream(id, stream_.values());
  }
}

void NetWorld::enroll(NetworkIdentity& identity) {
  const NetworkId id = identity.assignment_.id;
  // A new id starts as a null entry, so enrolling the same identity twice or a fresh one gives no
  // warning.
  NetworkIdentity*& entry = identities_[id];
  if (entry && entry != &identity)
    log::warning("net: \"" + identity.object().name() + "\" and \"" + entry->object().name() +
                 "\" share network id " + std::to_string(id) + "; the later one takes it");
  entry = &identity;
}

void NetWorld::withdraw(NetworkIdentity& identity) {
  const NetworkId id = identity.assignment_.id;
  // Erased only if the entry is this identity, since a later one with the same id may have taken
  // it over.
  if (auto it = identities_.find(id); it != identities_.end() && it->second == &identity) identities_.erase(it);
  // An object owned here that goes in any way goes on every device.
  if (!isSceneObjectId(id) && client_.isMine(id)) client_.destroyObject(id);
}

}  // namespace engine::net
