#pragma once
// An archer's shot, the same in the campaign and the online battle: the point of the attack cycle
// at which the arrow leaves and the held arrow shows, and the push that carries an arrow to a point.
#include "engine/core/math.h"

namespace game::bow {

inline constexpr double kShotPhase = 0.95;    // arrows leave in the last 5 per cent of the attack cycle
inline constexpr double kDrawPhase = 0.25;    // the held arrow shows from here up to the shot
inline constexpr double kShotCooldown = 0.5;  // game seconds between shots at the least

// Where in its cycle an animation is: the fraction of its normalised time.
double cyclePhase(double normalizedTime);
bool heldArrowShown(double phase);
// The force, in the archer's own frame (+z forward), that carries an arrow from `from` to `aim`.
engine::Vec3 launchForce(const engine::Vec3& from, const engine::Vec3& aim);

}  // namespace game::bow
