/*
 * Runs campaign code frame by frame with no window and no saved preferences. Tests derive from
 * CampaignFixture, build units and castle parts from a few values, advance time with steps() and
 * then look at lives, tags and objects. Gold, kills and the target marker are static and outlive a
 * test, so the constructor resets them. Physics, input and animation are not part of the fixture;
 * a test that needs them adds the systems itself.
 */
#pragma once
// A headless engine with the campaign's components and small builders for units and castle parts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_components.h"
#include "engine/physics/physics_components.h"
#include "engine/prefs/preference_store.h"
#include "game/campaign/castle.h"
#include "game/campaign/character.h"
#include "game/campaign/character_manager.h"
#include "game/campaign/manager.h"
#include "game/campaign/register.h"

namespace campaign_test {

inline constexpr double kFrame = 1.0 / 60;

// Values for makeUnit. The tag also decides the side, so a test names only what differs from a
// plain player unit.
struct UnitSpec {
  std::string tag = "Knight";
  engine::Vec3 position{0, 0, 0};
  float lives = 100;
  float damage = 10;
  float minAttackDistance = 8;
  float castleStoppingDistance = 2;
  float stoppingDistance = 1.5f;
  int addGold = 0;
};

class CampaignFixture : public ::testing::Test {
 protected:
  CampaignFixture() : prefs_(engine::PreferenceStore::inMemory()) {
    engine::registerAnimComponents();
    engine::registerNavComponents();
    engine::registerPhysicsComponents();
    game::registerCampaignComponents();
    // The current store is a bare pointer to prefs_, so the destructor has to withdraw it.
    engine::PreferenceStore::setCurrent(prefs_.get());
    game::Manager::enemiesKilled = 0;
    game::CharacterManager::gold = 0;
    game::CharacterManager::target = nullptr;
  }
  ~CampaignFixture() override {
    // The scene goes first, while its components can still reach the preferences. This cannot be
    // left to the members, because prefs_ is declared last and so destroyed before engine_.
    engine_.world().clearScene();
    engine::PreferenceStore::setCurrent(nullptr);
  }

  engine::World& world() { return engine_.world(); }
  void steps(int frames) {
    for (int i = 0; i < frames; ++i) engine_.step(kFrame);
  }

  // A unit of either side: the opposite tags are its targets.
  game::Character* makeUnit(const UnitSpec& s, const std::string& name = "Unit") {
    engine::Object* o = world().create(name);
    o->setTag(s.tag);
    o->setPosition(s.position);
    auto* agent = o->add<engine::NavAgent>();
    agent->stoppingDistance = s.stoppingDistance;
    auto* animator = o->add<engine::Animator>();
    animator->parameters = {{"Attacking"}, {"Spawning"}};
    auto* c = o->add<game::Character>();
    // Only "Knight" counts as the player's side. Every other tag gets the enemy's targets,
    // "Knight" and "Player Castle".
    const bool player = s.tag == "Knight";
    c->lives = s.lives;
    c->damage = s.damage;
    c->minAttackDistance = s.minAttackDistance;
    c->castleStoppingDistance = s.castleStoppingDistance;
    c->addGold = s.addGold;
    c->attackTag = player ? "Enemy" : "Knight";
    c->attackCastleTag = player ? "Enemy Castle" : "Player Castle";
    return c;
  }

  game::Castle* makePart(const std::string& tag, engine::Vec3 position, float lives, float size = 2,
                         const std::string& name = "Part") {
    engine::Object* o = world().create(name);
    o->setTag(tag);
    o->setPosition(position);
    auto* c = o->add<game::Castle>();
    c->lives = lives;
    c->size = size;
    return c;
  }

  // Reads the animator parameter rather than the unit's own state. The object needs an Animator,
  // as makeUnit gives it.
  static bool attacking(const game::Character& c) {
    return c.object().get<engine::Animator>()->getBool("Attacking");
  }

  engine::Engine engine_;
  std::unique_ptr<engine::PreferenceStore> prefs_;
};

}  // namespace campaign_test
