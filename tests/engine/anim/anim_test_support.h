#pragma once
// A headless engine with the animation system and a unit built from named parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace anim_test {

inline constexpr double kFrame = 1.0 / 60;

// Walks while "Attacking" is false, attacks while it is true; dies on "Dead" from any state; a
// one-shot "cheer" on the trigger "cheer" that returns to walking at its end.
inline void giveUnitController(engine::Animator& a) {
  a.parameters = {{"Attacking"}, {"Dead"}, {"cheer", "trigger"}};
  a.states = {{"walk", 0.5f, true, "walk"},
              {"attack", 1.0f, true, "attack"},
              {"cheer", 0.25f, false, "summon"},
              {"die", 1.0f, false, "die"}};
  a.transitions = {{"walk", "attack", "Attacking", true, ""},
                   {"attack", "walk", "Attacking", false, ""},
                   {"walk", "cheer", "", true, "cheer"},
                   {"cheer", "walk", "", true, ""},
                   {"any", "die", "Dead", true, ""}};
  a.entry = "walk";
}

class AnimFixture : public ::testing::Test {
 protected:
  AnimFixture() {
    engine::registerAnimComponents();
    engine_.addSystem(&animation_);
  }

  void steps(int frames) {
    for (int i = 0; i < frames; ++i) engine_.step(kFrame);
  }

  // A unit root with Body (Head, LeftArm, RightArm under it) and the two legs, placed off rest
  // zero so that a pose that loses the rest pose shows.
  engine::Object* makeUnit(const std::string& name = "Unit") {
    engine::World& w = engine_.world();
    engine::Object* root = w.create(name);
    engine::Object* body = w.create("Body", root);
    body->setLocalPosition({0, 1, 0});
    w.create("Head", body)->setLocalPosition({0, 0.6f, 0});
    w.create("LeftArm", body)->setLocalPosition({-0.4f, 0.4f, 0});
    w.create("RightArm", body)->setLocalPosition({0.4f, 0.4f, 0});
    engine::Object* left = w.create("LeftLeg", root);
    left->setLocalPosition({-0.15f, 0.8f, 0});
    left->setLocalRotation(engine::fromEuler({0, 0, 3}));
    w.create("RightLeg", root)->setLocalPosition({0.15f, 0.8f, 0});
    return root;
  }

  engine::Engine engine_;
  engine::AnimationSystem animation_;
};

// Collects error lines for the life of the object.
class ErrorCapture {
 public:
  ErrorCapture() {
    previous_ = engine::log::setSink([this](engine::LogLevel level, std::string_view m) {
      if (level == engine::LogLevel::Error) errors.emplace_back(m);
    });
  }
  ~ErrorCapture() { engine::log::setSink(previous_); }
  std::string joined() const {
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    return all;
  }
  std::vector<std::string> errors;

 private:
  engine::log::Sink previous_;
};

}  // namespace anim_test
