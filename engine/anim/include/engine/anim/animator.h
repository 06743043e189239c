#pragma once
// Animators: a state machine described in data that drives a procedural pose of the object's
// named parts. One layer (layer 0). Parameters are booleans and triggers; a transition is taken at
// the animation step when its condition holds.
//
//   "Animator": {
//     "parameters": [{"name": "Attacking"}, {"name": "start", "type": "trigger"}],
//     "states": [{"name": "walk", "clipLength": 0.8, "pose": "walk"},
//                {"name": "attack", "clipLength": 1.0, "pose": "attack"}],
//     "transitions": [{"from": "walk", "to": "attack", "whenBool": "Attacking"},
//                     {"from": "attack", "to": "walk", "whenBool": "Attacking", "equals": false}],
//     "entry": "walk"
//   }
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine {

struct AnimatorParameter {
  std::string name;
  std::string type = "bool";  // "bool" or "trigger"
  bool value = false;         // the default in data; the current value at run time

  static void describe(Fields<AnimatorParameter>& f);
};

struct AnimatorState {
  std::string name;
  float clipLength = 1;       // seconds per cycle [Limit: > 0]
  bool loop = true;           // false: the normalised time stops at 1
  std::string pose = "idle";  // "none", "idle", "walk", "attack", "summon" or "die"

  static void describe(Fields<AnimatorState>& f);
};

// Taken when every condition it names holds. With neither a flag nor a trigger it is taken when
// the state it leaves has played to its end (normalised time 1).
struct AnimatorTransition {
  std::string from;  // a state name, or "any" (never re-enters the current state)
  std::string to;
  std::string whenBool;  // a bool parameter that must equal `equals`; empty for none
  bool equals = true;
  std::string trigger;  // a trigger parameter that must be set; taking the transition clears it

  static void describe(Fields<AnimatorTransition>& f);
};

namespace detail {
struct AnimatorController;
struct PosedPart;
}  // namespace detail

class Animator : public Component {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string entry;        // the first state; empty: the first listed
  float crossFade = 0.15f;  // seconds over which a new state's pose blends in [Limit: >= 0]

  Animator();
  ~Animator() override;
  static void describe(Fields<Animator>& f);

  // A flag reads back the value just written. Writing or reading a parameter that does not exist
  // is harmless: nothing is written, and it reads false.
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setTrigger(const std::string& name);
  bool hasParameter(std::string_view name) const;

  // Layer 0's current state: the integer part counts completed loops, the fraction is the phase.
  // A state that does not loop stops at 1. A new state starts at 0.
  double normalizedTime() const { return time_; }
  // Empty when the controller has no states.
  const std::string& currentStateName() const;

  // The animation step: advances the current state by `seconds` of game time, takes a transition
  // whose condition holds and poses the parts. The controller is read at the first step.
  void advance(float seconds);

  // Animators that have been created and not removed, in creation order (the animation system's list).
  static const std::vector<Animator*>& live();

  void created() override;
  void removed() override;

 private:
  AnimatorParameter* findParameter(std::string_view name);
  const AnimatorParameter* findParameter(std::string_view name) const;
  void enter(int state);
  void takeTransition();
  void findParts();
  void pose();

  std::unique_ptr<detail::AnimatorController> controller_;  // null until the first step
  std::vector<detail::PosedPart> parts_;
  std::vector<Object*> posed_;  // this frame's objects of parts_, looked up before posing
  int current_ = -1;  // index into states; -1 before the first step
  double time_ = 0;
  int previous_ = -1;  // the state blending out, with its phase frozen at the switch
  double previousPhase_ = 0;
  float sinceSwitch_ = 0;
};

void registerAnimComponents();

}  // namespace engine
