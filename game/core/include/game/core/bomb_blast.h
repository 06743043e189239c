#pragma once
// The bomb of a battle controller: the aiming light that hangs over the pointed point, and the
// units its blast reaches.
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Object;
class World;
}  // namespace engine

namespace game {

// Hangs the aiming light straight above the point at a fixed height, whatever the ground's, with
// the blast's diameter as its spot angle, and shows it.
void aimBombLight(engine::Object& light, const engine::Vec3& point, float blastDiameter);

// The objects tagged `tag` within half the diameter of the point, the boundary included.
std::vector<engine::Object*> reachedByBlast(engine::World& world, std::string_view tag, const engine::Vec3& point,
                                            float blastDiameter);

}  // namespace game
