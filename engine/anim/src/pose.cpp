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

PartOffset idle(BodyPart part, float p) {
  const float breath = 0.5f - 0.5f * std::cos(kTau * p);  // 0 at the cycle's ends: loops seamlessly
  switch (part) {
    case BodyPart::Body:
      return lift(0.012f * breath);
    case BodyPart::Head:
      return turn(aboutX(-1.5f * breath));
    case BodyPart::LeftArm:
      return turn(aboutZ(-2.5f * breath));
    case BodyPart::RightArm:
      return turn(aboutZ(2.5f * breath));
    default:
      return {};
  }
}

PartOffset walk(BodyPart part, float p) {
  const float swing = std::sin(kTau * p);
  const float bob = 0.5f - 0.5f * std::cos(2 * kTau * p);  // one bob per step, two steps per cycle
  switch (part) {
    case BodyPart::Body:
      return {Vec3(0, 0.025f * bob, 0), aboutZ(2 * swing)};
    case BodyPart::Head:
      return turn(aboutX(1.5f * std::sin(2 * kTau * p)));
    case BodyPart::LeftLeg:
      return turn(aboutX(-28 * swing));
    case BodyPart::RightLeg:
      return turn(aboutX(28 * swing));
    case BodyPart::LeftArm:
      return turn(aboutX(22 * swing));  // arms swing against the legs
    case BodyPart::RightArm:
      return turn(aboutX(-22 * swing));
    default:
      return {};
  }
}

// The weapon arm winds up, strikes with the hit at phase 0.95 (the archers' release point) and
// recovers to rest by the cycle's end, so that every cycle is one blow.
PartOffset attack(BodyPart part, float p) {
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
  switch (part) {
    case BodyPart::Body:
      return turn(aboutX(lean));
    case BodyPart::RightArm:
      return turn(aboutX(arm));
    case BodyPart::Weapon:
      return turn(aboutX(wrist));
    case BodyPart::LeftArm:
      return turn(aboutZ(-10) * aboutX(-35));  // guard up
    case BodyPart::LeftLeg:
      return turn(aboutX(-12));
    case BodyPart::RightLeg:
      return turn(aboutX(10));
    default:
      return {};
  }
}

PartOffset summon(BodyPart part, float p) {
  const float pulse = std::sin(kTau * p);
  switch (part) {
    case BodyPart::Body:
      return lift(0.02f * (0.5f + 0.5f * pulse));
    case BodyPart::Head:
      return turn(aboutX(-14));  // looks up
    case BodyPart::LeftArm:
      return turn(aboutZ(-18) * aboutX(-155 + 8 * pulse));
    case BodyPart::RightArm:
      return turn(aboutZ(18) * aboutX(-155 + 8 * pulse));
    default:
      return {};
  }
}

PartOffset die(BodyPart part, float p) {
  const float fall = ease(p);
  switch (part) {
    case BodyPart::Body:
      return {Vec3(0, -0.2f * fall, 0), aboutX(-80 * fall)};  // topples backwards
    case BodyPart::Head:
      return turn(aboutX(-15 * fall));
    case BodyPart::LeftArm:
      return turn(aboutZ(-50 * fall));
    case BodyPart::RightArm:
      return turn(aboutZ(50 * fall));
    case BodyPart::LeftLeg:
      return turn(aboutX(-25 * fall));
    case BodyPart::RightLeg:
      return turn(aboutX(-15 * fall));
    default:
      return {};
  }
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

PartOffset poseOffset(PoseKind pose, BodyPart part, float phase) {
  switch (pose) {
    case PoseKind::None:
      return {};
    case PoseKind::Idle:
      return idle(part, phase);
    case PoseKind::Walk:
      return walk(part, phase);
    case PoseKind::Attack:
      return attack(part, phase);
    case PoseKind::Summon:
      return summon(part, phase);
    case PoseKind::Die:
      return die(part, phase);
  }
  return {};
}

PartOffset blendOffsets(const PartOffset& from, const PartOffset& to, float weight) {
  const float w = std::clamp(weight, 0.0f, 1.0f);
  return {from.position + (to.position - from.position) * w, blendRotations(from.rotation, to.rotation, w)};
}

}  // namespace engine::detail
