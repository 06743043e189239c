/*
 * Turns an animator's named states, parameters and transitions into the index form that the step
 * runs on, logging each fault it meets. States are copied one for one, so an index here is also an
 * index into the animator's own list, as it is for parameters. Transitions are resolved one by
 * one, and those that fail are left out.
 */
#include "controller.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/log.h"

namespace engine::detail {
namespace {

// The first match wins, so a later state with the same name cannot be reached by name.
int stateIndex(const Animator& a, std::string_view name) {
  for (size_t i = 0; i < a.states.size(); ++i)
    if (a.states[i].name == name) return static_cast<int>(i);
  return -1;
}

int parameterIndex(const Animator& a, std::string_view name) {
  for (size_t i = 0; i < a.parameters.size(); ++i)
    if (a.parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

void fault(const std::string& owner, const std::string& what) { log::error("Animator on '" + owner + "': " + what); }

// The index of the parameter `name` of type `type` (-1 for an empty name), or why there is none.
std::string resolveParameter(const Animator& a, const std::string& name, const std::string& type, int& index) {
  index = -1;
  if (name.empty()) return {};
  index = parameterIndex(a, name);
  if (index < 0) return "names the unknown parameter '" + name + "'";
  const std::string& actual = a.parameters[static_cast<size_t>(index)].type;
  if (actual != type) return "uses '" + name + "' as a " + type + ", but it is a " + actual;
  return {};
}

// Why a transition cannot be used, or empty when it can; fills in its indices.
std::string resolveTransition(const Animator& a, const AnimatorTransition& t, ControllerTransition& out) {
  out = {-1, stateIndex(a, t.to), -1, t.equals, -1};
  if (t.from != "any") {
    // An unknown name has to be refused here, because -1 in `from` would otherwise be read as
    // "any".
    out.from = stateIndex(a, t.from);
    if (out.from < 0) return "leaves the unknown state '" + t.from + "'";
  }
  if (out.to < 0) return "leads to the unknown state '" + t.to + "'";
  if (auto why = resolveParameter(a, t.whenBool, "bool", out.whenBool); !why.empty()) return why;
  if (auto why = resolveParameter(a, t.trigger, "trigger", out.trigger); !why.empty()) return why;
  // A transition without conditions waits for the end of the state it leaves, and "any" names no
  // such state.
  if (out.from < 0 && out.whenBool < 0 && out.trigger < 0) return "from 'any' needs a flag or a trigger";
  return {};
}

}  // namespace

int entryStateIndex(const Animator& a) {
  if (a.states.empty()) return -1;
  const int named = a.entry.empty() ? 0 : stateIndex(a, a.entry);
  return named < 0 ? 0 : named;
}

AnimatorController compileController(const Animator& a, const std::string& owner) {
  AnimatorController c;
  if (a.states.empty()) fault(owner, "the controller has no states; nothing animates");

  for (size_t i = 0; i < a.parameters.size(); ++i) {
    const AnimatorParameter& p = a.parameters[i];
    if (p.type != "bool" && p.type != "trigger")
      fault(owner, "parameter '" + p.name + "' has the unknown type '" + p.type + "' (bool or trigger)");
    // The lookup returns the first holder of a name, so a repeat finds an index other than its
    // own: in a, b, a the third entry gets 0 instead of 2.
    if (parameterIndex(a, p.name) != static_cast<int>(i)) fault(owner, "parameter '" + p.name + "' is listed twice");
  }

  for (size_t i = 0; i < a.states.size(); ++i) {
    const AnimatorState& s = a.states[i];
    ControllerState state{s.clipLength, s.loop, PoseKind::None};
    if (s.name.empty())
      fault(owner, "state " + std::to_string(i) + " has no name");
    else if (s.name == "any")
      fault(owner, "a state may not be named 'any'");
    else if (stateIndex(a, s.name) != static_cast<int>(i))
      fault(owner, "state '" + s.name + "' is listed twice");
    // Written as a negation so that NaN is caught as well. An infinite length would keep the
    // normalised time from advancing.
    if (!(s.clipLength > 0) || !std::isfinite(s.clipLength)) {
      fault(owner, "state '" + s.name + "' has the clip length " + std::to_string(s.clipLength) + "; using 1 s");
      state.clipLength = 1;
    }
    if (auto kind = parsePoseKind(s.pose))
      state.pose = *kind;
    else
      fault(owner, "state '" + s.name + "' has the unknown pose '" + s.pose + "'; it poses nothing");
    // Added even when faulty, since dropping a state would shift the indices of those after it.
    c.states.push_back(state);
  }

  // The check for an empty list also guards front() in the message.
  if (!a.entry.empty() && !a.states.empty() && stateIndex(a, a.entry) < 0)
    fault(owner, "the entry state '" + a.entry + "' does not exist; starting in '" + a.states.front().name + "'");
  c.entry = entryStateIndex(a);

  for (size_t i = 0; i < a.transitions.size(); ++i) {
    ControllerTransition t;
    const std::string why = resolveTransition(a, a.transitions[i], t);
    // The transitions kept stay in their listed order, which is their priority at run time. The
    // logged number is the position in the data.
    if (why.empty())
      c.transitions.push_back(t);
    else
      fault(owner, "transition " + std::to_string(i) + " " + why + "; it is ignored");
  }
  return c;
}

}  // namespace engine::detail
