#pragma once
// Positions from another device are used only when every coordinate is a number.
#include <cmath>

#include "engine/core/math.h"

namespace game::online {

inline bool finite(const engine::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace game::online
