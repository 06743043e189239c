#include "game/core/bow_shot.h"

#include <cmath>

namespace game::bow {

namespace {
constexpr float kUpwardPerMetre = 12;  // push per metre of distance to the aim point
constexpr float kUpwardPerRise = 45;   // push per metre the aim point stands higher
constexpr float kForwardPerMetre = 55;
}  // namespace

double cyclePhase(double normalizedTime) {
  double whole = 0;
  return std::modf(normalizedTime, &whole);
}

bool heldArrowShown(double phase) { return phase > kDrawPhase && phase < kShotPhase; }

engine::Vec3 launchForce(const engine::Vec3& from, const engine::Vec3& aim) {
  const float d = engine::distance(from, aim);
  return {0, kUpwardPerMetre * d + kUpwardPerRise * (aim.y - from.y), kForwardPerMetre * d};
}

}  // namespace game::bow
