/*
 * Runs an animator's state machine and writes the result to the local transforms of its parts. The
 * first advance() compiles the described data into indices, records the parts with their rest pose
 * and enters the entry state. Each call then moves time on, takes at most one transition and poses
 * the parts. Flags and triggers are written straight into `parameters`, which the compiled
 * transitions index, so a write is seen at the next step. created() and removed() keep the list
 * that live() hands out.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "controller.h"
#include "engine/core/class_wide.h"
#include "engine/core/object.h"
#include "pose.h"

namespace engine {
namespace {

// Per game: each engine steps its own animators.
ClassWide<std::vector<Animator*>> gLive{std::vector<Animator*>{}};
std::vector<Animator*>& liveList() { return gLive.value(); }

// Parts belong to the nearest animator above them: the search does not enter objects that carry
// an animator of their own.
Object* findPart(const Object& root, std::string_view name) {
  // Depth first: a child's whole subtree is searched before its next sibling, and the first match
  // wins. Skipping a child skips everything below it too.
  for (Object* child : root.children()) {
    if (child->isRemoved() || child->get<Animator>()) continue;
    if (child->name() == name) return child;
    if (Object* deeper = findPart(*child, name)) return deeper;
  }
  return nullptr;
}

}  // namespace

void AnimatorParameter::describe(Fields<AnimatorParameter>& f) {
  f.field("name", &AnimatorParameter::name)
      .field("type", &AnimatorParameter::type)
      .field("value", &AnimatorParameter::value);
}

void AnimatorState::describe(Fields<AnimatorState>& f) {
  f.field("name", &AnimatorState::name)
      .field("clipLength", &AnimatorState::clipLength)
      .field("loop", &AnimatorState::loop)
      .field("pose", &AnimatorState::pose);
}

void AnimatorTransition::describe(Fields<AnimatorTransition>& f) {
  f.field("from", &AnimatorTransition::from)
      .field("to", &AnimatorTransition::to)
      .field("whenBool", &AnimatorTransition::whenBool)
      .field("equals", &AnimatorTransition::equals)
      .field("trigger", &AnimatorTransition::trigger);
}

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::describe(Fields<Animator>& f) {
  f.field("parameters", &Animator::parameters)
      .field("states", &Animator::states)
      .field("transitions", &Animator::transitions)
      .field("entry", &Animator::entry)
      .field("crossFade", &Animator::crossFade);
  f.op("setTrigger", &Animator::setTrigger);
}

void registerAnimComponents() { registry().add<Animator>("Animator"); }

const std::vector<Animator*>& Animator::live() { return liveList(); }

void Animator::created() { liveList().push_back(this); }

void Animator::removed() { std::erase(liveList(), this); }

AnimatorParameter* Animator::findParameter(std::string_view name) {
  for (auto& p : parameters)
    if (p.name == name) return &p;
  return nullptr;
}

const AnimatorParameter* Animator::findParameter(std::string_view name) const {
  for (const auto& p : parameters)
    if (p.name == name) return &p;
  return nullptr;
}

void Animator::setBool(std::string_view name, bool value) {
  if (AnimatorParameter* p = findParameter(name)) p->value = value;
}

bool Animator::getBool(std::string_view name) const {
  const AnimatorParameter* p = findParameter(name);
  return p && p->value;
}

// Stays set until a transition that names it is taken, so a trigger set while no transition can
// use it waits for one that can.
void Animator::setTrigger(const std::string& name) { setBool(name, true); }

bool Animator::hasParameter(std::string_view name) const { return findParameter(name) != nullptr; }

const std::string& Animator::currentStateName() const {
  static const std::string none;
  // Before the first step this names the state the entry would choose. The range check below
  // covers a `states` list shortened after its index was stored.
  const int s = current_ >= 0 ? current_ : detail::entryStateIndex(*this);
  return s >= 0 && static_cast<size_t>(s) < states.size() ? states[static_cast<size_t>(s)].name : none;
}

namespace {
float phaseOf(const detail::ControllerState& state, double time) {
  // At time 2.25 a looping state is at phase 0.25, while one that does not loop is held at 1.
  return static_cast<float>(state.loop ? time - std::floor(time) : std::min(time, 1.0));
}
}  // namespace

void Animator::advance(float seconds) {
  if (!controller_) {
    controller_ = std::make_unique<detail::AnimatorController>(detail::compileController(*this, object().name()));
    findParts();
    // Without states the entry is -1, current_ stays -1 and the check below ends this and every
    // later step.
    if (controller_->entry >= 0) enter(controller_->entry);
  }
  if (current_ < 0) return;
  const detail::ControllerState& state = controller_->states[static_cast<size_t>(current_)];
  // Seconds become cycles: 0.2 s of a 0.8 s clip adds 0.25. compileController() has made sure that
  // the length is finite and above 0.
  time_ += seconds / state.clipLength;
  if (!state.loop) time_ = std::min(time_, 1.0);
  sinceSwitch_ += seconds;
  // Comes before pose(), so a new state is posed in the same step. With a cross-fade its weight is
  // then 0, and the parts show the old state's pose.
  takeTransition();
  pose();
}

void Animator::enter(int state) {
  // The old state and its phase must be saved before current_ and time_ are overwritten. At the
  // entry previous_ becomes -1, which pose() takes as blending out of rest.
  previous_ = current_;
  if (current_ >= 0) previousPhase_ = phaseOf(controller_->states[static_cast<size_t>(current_)], time_);
  current_ = state;
  time_ = 0;
  sinceSwitch_ = 0;
}

void Animator::takeTransition() {
  // Indices were checked against the parameters as they were at the first step.
  auto flag = [this](int i) {
    return static_cast<size_t>(i) < parameters.size() && parameters[static_cast<size_t>(i)].value;
  };
  // List order is priority: the first transition that holds is taken and the rest wait for a later
  // step.
  for (const detail::ControllerTransition& t : controller_->transitions) {
    if (t.from >= 0 ? t.from != current_ : t.to == current_) continue;
    if (t.whenBool >= 0 && flag(t.whenBool) != t.equals) continue;
    if (t.trigger >= 0 && !flag(t.trigger)) continue;
    if (t.whenBool < 0 && t.trigger < 0 && time_ < 1) continue;  // waits for the clip's end
    // Clears the trigger of the transition taken and no other; flag() has already checked this
    // index.
    if (t.trigger >= 0) parameters[static_cast<size_t>(t.trigger)].value = false;
    enter(t.to);
    return;
  }
}

// Must run before the first pose(), because the transforms read here become the rest pose. Parts
// that are not found are left out, so each entry carries its own BodyPart.
void Animator::findParts() {
  parts_.reserve(detail::kBodyPartNames.size());
  posed_.reserve(detail::kBodyPartNames.size());
  for (size_t i = 0; i < detail::kBodyPartNames.size(); ++i)
    if (Object* o = findPart(object(), detail::kBodyPartNames[i]))
      parts_.push_back({static_cast<detail::BodyPart>(i), o, o->localPosition(), o->localRotation()});
}

void Animator::pose() {
  const detail::ControllerState& now = controller_->states[static_cast<size_t>(current_)];
  const float phase = phaseOf(now, time_);
  // With a cross-fade of 0.15 s, 0.05 s after the switch gives a weight of one third. A cross-fade
  // of 0 skips the division and shows the new pose at once.
  const float weight = crossFade > 0 ? std::min(1.0f, sinceSwitch_ / crossFade) : 1.0f;
  const detail::PoseOffsets offsets = detail::poseOffsets(now.pose, phase);
  // Blends out of the previous state's pose, or out of the rest pose at the entry.
  const detail::PoseOffsets from = weight < 1 && previous_ >= 0
                                       ? detail::poseOffsets(controller_->states[static_cast<size_t>(previous_)].pose,
                                                             static_cast<float>(previousPhase_))
                                       : detail::PoseOffsets{};
  // All parts looked up first: the reads of the objects overlap instead of waiting in turn.
  posed_.resize(parts_.size());
  for (size_t i = 0; i < parts_.size(); ++i) posed_[i] = parts_[i].object.get();
  for (size_t i = 0; i < parts_.size(); ++i) {
    const detail::PosedPart& part = parts_[i];
    Object* o = posed_[i];
    // A part whose reference no longer yields an object is passed over, and the others still move.
    if (!o) continue;
    const auto which = static_cast<size_t>(part.part);
    const detail::PartOffset offset =
        weight < 1 ? detail::blendOffsets(from[which], offsets[which], weight) : offsets[which];
    o->setLocalPosition(part.restPosition + offset.position);
    o->setLocalRotation(part.restRotation * offset.rotation);
  }
}

}  // namespace engine
