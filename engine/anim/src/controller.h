#pragma once
// An animator's controller checked once and reduced to indices, so that the step compares no names.
#include <string>
#include <vector>

#include "pose.h"

namespace engine {
class Animator;
}

namespace engine::detail {

struct ControllerState {
  float clipLength;
  bool loop;
  PoseKind pose;
};

struct ControllerTransition {
  int from;  // -1: any state
  int to;
  int whenBool;  // parameter index, -1: none
  bool equals;
  int trigger;  // parameter index, -1: none
};

struct AnimatorController {
  std::vector<ControllerState> states;
  std::vector<ControllerTransition> transitions;
  int entry = 0;
};

// Logs one clear error per fault, naming `owner`. Faulty transitions are dropped, a faulty clip
// length becomes 1 s and an unknown pose "none", so that a bad controller still runs what it can.
AnimatorController compileController(const Animator& animator, const std::string& owner);

// The entry state's index: `entry` by name, else the first state; -1 without states.
int entryStateIndex(const Animator& animator);

}  // namespace engine::detail
