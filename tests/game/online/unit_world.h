#pragma once
// Two devices of an online battle in one process: each an engine with its own service client
// over the in-process network, the master client first. Each creates its castle over the network,
// as the lobby does; the master client deploys units through the castles.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/input/input.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_components.h"
#include "engine/net/in_process_network.h"
#include "engine/net/world/net_world.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_components.h"
#include "game/core/arrow.h"
#include "game/campaign/register.h"
#include "game/online/archer.h"
#include "game/online/castle_multiplayer.h"
#include "game/online/multiplayer_delete.h"
#include "game/online/register.h"
#include "game/online/unit.h"

namespace units_test {

inline constexpr double kFrame = 1.0 / 60;
inline const engine::Color kMasterColor{0.9f, 0.2f, 0.2f, 1};
inline const engine::Color kClientColor{0.2f, 0.4f, 0.9f, 1};

// The unit template "Soldier": the four tags, both colours, a health bar three levels below its
// canvas, an agent and an animator with the two flags.
inline void makeSoldierTemplate(engine::World& w, const std::string& name = "Soldier") {
  engine::Object* t = w.makeTemplateRoot(name);
  auto* agent = t->add<engine::NavAgent>();
  agent->stoppingDistance = 1.5f;
  t->add<engine::Animator>()->parameters = {{"Attacking"}, {"Spawning"}};
  engine::Object* canvas = w.create("Health", t);
  engine::Object* frame = w.create("Frame", canvas);
  engine::Object* back = w.create("Back", frame);
  engine::Object* bar = w.create("Bar", back);
  auto* image = bar->add<engine::ui::Image>();
  engine::Object* selected = w.create("selected object", t);
  auto* u = t->add<game::Unit>();
  u->health = 100;
  u->damage = 10;
  u->minAttackDistance = 8;
  u->castleStoppingDistance = 3;
  u->dieEffect = w.findTemplate("Death");
  u->healthBar = image;
  u->masterClientColor = kMasterColor;
  u->clientColor = kClientColor;
  u->clientCastle = "Client castle";
  u->masterClientCastle = "Master castle";
  u->clientUnit = "Client unit";
  u->masterClientUnit = "Master unit";
  u->unitType = "Soldier";
  u->selectedObject = selected;
}

// "Wizard": a soldier that summons two skeletons every 5 seconds, with its summoning effect.
inline void makeWizardTemplate(engine::World& w) {
  makeSoldierTemplate(w, "Wizard");
  engine::Object* t = w.findTemplate("Wizard");
  engine::Object* effect = w.create("Spawn effect", t);
  auto* particles = effect->add<engine::ParticleSystem>();
  particles->playOnAwake = false;
  auto* u = t->get<game::Unit>();
  u->wizard = true;
  u->spawnEffect = particles;
  u->skeletonCount = 2;
  u->skeletonDelay = 5;
}

// "Bowman": a soldier with a bow that shoots the campaign's arrows, whose attack cycle lasts 1 s.
inline void makeBowmanTemplate(engine::World& w) {
  engine::Object* arrow = w.makeTemplateRoot("Arrow");
  arrow->add<engine::Rigidbody>()->useGravity = false;
  arrow->add<engine::SphereCollider>()->isTrigger = true;
  arrow->add<game::Arrow>();
  makeSoldierTemplate(w, "Bowman");
  engine::Object* t = w.findTemplate("Bowman");
  t->get<engine::NavAgent>()->stoppingDistance = 10;
  auto* animator = t->get<engine::Animator>();
  animator->states = {{"walk", 0.8f, true, "walk"}, {"attack", 1.0f, true, "attack"}};
  animator->transitions = {{"walk", "attack", "Attacking", true, ""}, {"attack", "walk", "Attacking", false, ""}};
  engine::Object* bow = w.create("Bow", t);
  bow->setLocalPosition({0, 1.5f, 0.5f});
  auto* a = t->add<game::Archer>();
  a->arrow = arrow;
  a->arrowSpawner = bow;
  a->animationArrow = w.create("Held arrow", t);
}

struct Device {
  Device(engine::net::InProcessNetwork& network, int id, const std::string& nickname)
      : client(network.device(id)), net(engine, client), physics(engine) {
    engine.addSystem(&input);
    engine.addSystem(&animation);
    engine::registerAnimComponents();
    engine::registerFxComponents();
    engine::registerPhysicsComponents();
    game::registerCampaignComponents();
    engine::registerNavComponents();
    engine::registerUiComponents();
    game::registerOnlineComponents();
    client.setNickname(nickname);
    client.setSendRate(0);
    client.setStreamRate(10);
    engine::World& w = engine.world();
    w.makeTemplateRoot("Death");
    w.makeTemplateRoot("Sparkle");
    makeSoldierTemplate(w);
    makeWizardTemplate(w);
    makeBowmanTemplate(w);
    w.makeTemplateRoot("Flash")->add<game::MultiplayerDelete>()->lifetime = 0.5f;
    engine::Object* castle = w.makeTemplateRoot("Castle");
    engine::Object* tower = w.create("Tower", castle);
    tower->setLocalPosition({0, 0, 0});
    castle->add<engine::net::NetworkIdentity>();  // the castle learns its owner when it is created
    auto* c = castle->add<game::CastleMultiplayer>();
    c->troops = {game::Troop{}};
    c->troops[0].deployableTroops = w.findTemplate("Soldier");
    c->castleParts = {game::CastlePart{tower, nullptr, 1000, false}};
    c->skeleton = w.findTemplate("Soldier");
    c->spawnEffect = w.findTemplate("Sparkle");
    c->clientCastle = "Client castle";
    c->masterClientCastle = "Master castle";
    c->clientUnit = "Client unit";
    c->masterClientUnit = "Master unit";
  }

  engine::World& world() { return engine.world(); }
  game::CastleMultiplayer* castle(bool masters) {
    for (game::CastleMultiplayer* c : world().findAllComponents<game::CastleMultiplayer>())
      if (c->isMasterCastle() == masters) return c;
    return nullptr;
  }
  // This device's copy of a networked object.
  template <class T = game::Unit>
  T* copyOf(const engine::Object* original) {
    if (!original || original->isRemoved()) return nullptr;
    engine::Object* o = net.find(original->get<engine::net::NetworkIdentity>()->networkId());
    return o ? o->get<T>() : nullptr;
  }
  size_t count(const std::string& name) {
    size_t n = 0;
    for (engine::Object* o : world().allObjects()) n += o->name() == name && !o->isRemoved();
    return n;
  }

  engine::ObjectRef ownCastle;  // the castle this device created

  ~Device() {
    engine::Engine::Scope scope(engine);
    world().clearScene();  // colliders leave the physics before it goes
  }

  engine::Engine engine;
  engine::net::NetClient client;
  engine::net::NetWorld net;
  engine::PhysicsSystem physics;
  engine::AnimationSystem animation;
  engine::InputSystem input;
};

class TwoDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Device* d : {&master_, &client_}) {
      d->client.subscribe([d](const engine::net::NetEvent& e) {
        if (std::holds_alternative<engine::net::events::ConnectedToMaster>(e)) d->client.joinRandomRoom();
        if (std::holds_alternative<engine::net::events::RandomJoinFailed>(e)) d->client.createRoom();
      });
    }
    master_.client.connect("1");
    frames(3);
    client_.client.connect("1");
    frames(3);
    ASSERT_TRUE(master_.client.isMasterClient());
    ASSERT_TRUE(client_.client.inRoom());
    on(master_);
    master_.ownCastle = master_.net.instantiate("Castle", {-20, 0, 0}, engine::identityRotation());
    on(client_);
    client_.ownCastle = client_.net.instantiate("Castle", {20, 0, 0}, engine::angleAxis(180, engine::kWorldUp));
    frames(3);
    ASSERT_TRUE(master_.castle(true) && master_.castle(false) && client_.castle(true) && client_.castle(false));
  }
  // Test code that runs one device's code or reads its class-wide values names the device first.
  void on(Device& d) {
    current_.reset();
    current_.emplace(d.engine);
  }
  // One frame on each device, the master client first.
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      for (Device* d : {&master_, &client_}) d->engine.step(kFrame);
  }
  // Remote calls refused so far on either device.
  int refusedCalls() {
    int n = 0;
    for (Device* d : {&master_, &client_}) {
      on(*d);
      n += game::CastleMultiplayer::refusedRemoteCalls;
    }
    return n;
  }
  // A unit deployed on the master client for either player, as a deployment or "ClientSpawn" would.
  game::Unit* deploy(bool forMaster, engine::Vec3 at, const std::string& troop = "Soldier") {
    game::CastleMultiplayer* castle = master_.castle(forMaster);
    castle->troops[0].deployableTroops = master_.world().findTemplate(troop);
    const size_t before = master_.world().findAllComponents<game::Unit>().size();
    on(master_);
    castle->SpawnUnit(at, forMaster, 0);
    const std::vector<game::Unit*> units = master_.world().findAllComponents<game::Unit>();
    EXPECT_EQ(units.size(), before + 1);
    return units.size() > before ? units.back() : nullptr;
  }

  engine::net::InProcessNetwork network_;
  Device master_{network_, 0, "M"};
  Device client_{network_, 1, "C"};
  std::optional<engine::Engine::Scope> current_;  // goes before the devices
};

}  // namespace units_test
