#include "pose.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {
namespace {

constexpr float kTau = 6.28318530717958647692f;

// Arms and legs hang down from their origin (shoulder, hip): a negative turn about x swings them
// forward, a turn about z spreads them sideways (positive to the right).
Quat aboutX(float degrees) { return angleAxis(degrees, kWorldRight); }
Quat aboutZ(float degrees) { return angleAxis(degrees, kWorldForward); }

float ease(float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  return u * u * (3 - 2 * u);
}

PartOffset turn(const Quat& q) { return {Vec3(0, 0, 0), q}; }
PartOffset lift(float up) { return {Vec3(0, up, 0), identityRotation()}; }

PartOffset& of(PoseOffsets& offsets, BodyPart part) { return offsets[static_cast<size_t>(part)]; }

void idle(PoseOffsets& o, float p) {
  const float breath = 0.5f - 0.5f * std::cos(kTau * p);  // 0 at the cycle's ends: loops seamlessly
  of(o, BodyPart::Body) = lift(0.012f * breath);
  of(o, BodyPart::Head) = turn(aboutX(-1.5f * breath));
  of(o, BodyPart::LeftArm) = turn(aboutZ(-2.5f * breath));
  of(o, BodyPart::RightArm) = turn(aboutZ(2.5f * breath));
}

void walk(PoseOffsets& o, float p) {
  const float swing = std::sin(kTau * p);
  const float bob = 0.5f - 0.5f * std::cos(2 * kTau * p);  // one bob per step, two steps per cycle
  of(o, BodyPart::Body) = {Vec3(0, 0.025f * bob, 0), aboutZ(2 * swing)};
  of(o, BodyPart::Head) = turn(aboutX(1.5f * std::sin(2 * kTau * p)));
  of(o, BodyPart::LeftLeg) = turn(aboutX(-28 * swing));
  of(o, BodyPart::RightLeg) = turn(aboutX(28 * swing));
  of(o, BodyPart::LeftArm) = turn(aboutX(22 * swing));  // arms swing against the legs
  of(o, BodyPart::RightArm) = turn(aboutX(-22 * swing));
}

// The weapon arm winds up, strikes with the hit at phase 0.95 (the archers' release point) and
// recovers to rest by the cycle's end, so that every cycle is one blow.
void attack(PoseOffsets& o, float p) {
  constexpr float kWindUpEnd = 0.55f, kHit = 0.95f;
  float arm, lean, wrist;
  if (p < kWindUpEnd) {
    const float u = ease(p / kWindUpEnd);
    arm = -120 * u;
    lean = -4 * u;
    wrist = -30 * u;
  } else if (p < kHit) {
    const float u = (p - kWindUpEnd) / (kHit - kWindUpEnd);
    arm = -120 + 150 * u * u;  // accelerates into the blow
    lean = -4 + 12 * u * u;
    wrist = -30 + 60 * u * u;
  } else {
    const float back = 1 - std::min(1.0f, (p - kHit) / (1 - kHit));
    arm = 30 * back;
    lean = 8 * back;
    wrist = 30 * back;
  }
  static const Quat guard = aboutZ(-10) * aboutX(-35);  // the shield arm held up
  static const Quat leftStance = aboutX(-12), rightStance = aboutX(10);
  of(o, BodyPart::Body) = turn(aboutX(lean));
  of(o, BodyPart::RightArm) = turn(aboutX(arm));
  of(o, BodyPart::Weapon) = turn(aboutX(wrist));
  of(o, BodyPart::LeftArm) = turn(guard);
  of(o, BodyPart::LeftLeg) = turn(leftStance);
  of(o, BodyPart::RightLeg) = turn(rightStance);
}

void summon(PoseOffsets& o, float p) {
  const float pulse = std::sin(kTau * p);
  static const Quat lookUp = aboutX(-14), leftOut = aboutZ(-18), rightOut = aboutZ(18);
  of(o, BodyPart::Body) = lift(0.02f * (0.5f + 0.5f * pulse));
  of(o, BodyPart::Head) = turn(lookUp);
  of(o, BodyPart::LeftArm) = turn(leftOut * aboutX(-155 + 8 * pulse));
  of(o, BodyPart::RightArm) = turn(rightOut * aboutX(-155 + 8 * pulse));
}

void die(PoseOffsets& o, float p) {
  const float fall = ease(p);
  of(o, BodyPart::Body) = {Vec3(0, -0.2f * fall, 0), aboutX(-80 * fall)};  // topples backwards
  of(o, BodyPart::Head) = turn(aboutX(-15 * fall));
  of(o, BodyPart::LeftArm) = turn(aboutZ(-50 * fall));
  of(o, BodyPart::RightArm) = turn(aboutZ(50 * fall));
  of(o, BodyPart::LeftLeg) = turn(aboutX(-25 * fall));
  of(o, BodyPart::RightLeg) = turn(aboutX(-15 * fall));
}

}  // namespace

std::optional<PoseKind> parsePoseKind(std::string_view name) {
  if (name == "none") return PoseKind::None;
  if (name == "idle") return PoseKind::Idle;
  if (name == "walk") return PoseKind::Walk;
  if (name == "attack") return PoseKind::Attack;
  if (name == "summon") return PoseKind::Summon;
  if (name == "die") return PoseKind::Die;
  return std::nullopt;
}

PoseOffsets poseOffsets(PoseKind pose, float phase) {
  PoseOffsets offsets{};  // parts a pose leaves alone stay at rest
  switch (pose) {
    case PoseKind::None:
      break;
    case PoseKind::Idle:
      idle(offsets, phase);
      break;
    case PoseKind::Walk:
      walk(offsets, phase);
      break;
    case PoseKind::Attack:
      attack(offsets, phase);
      break;
    case PoseKind::Summon:
      summon(offsets, phase);
      break;
    case PoseKind::Die:
      die(offsets, phase);
      break;
  }
  return offsets;
}

PartOffset blendOffsets(const PartOffset& from, const PartOffset& to, float weight) {
  const float w = std::clamp(weight, 0.0f, 1.0f);
  return {from.position + (to.position - from.position) * w, blendRotations(from.rotation, to.rotation, w)};
}

}  // namespace engine::detail
