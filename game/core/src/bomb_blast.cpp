/*
 * Places a bomb's aiming light and gathers the tagged objects in its reach, both from the same
 * blast diameter.
 */
#include "game/core/bomb_blast.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/light.h"

namespace game {
namespace {

constexpr float kAimingLightHeight = 75;

}  // namespace

void aimBombLight(engine::Object& light, const engine::Vec3& point, float blastDiameter) {
  light.setPosition(engine::Vec3(point.x, kAimingLightHeight, point.z));
  if (auto* spot = light.get<engine::Light>()) spot->spotAngle = blastDiameter;
  light.setShown(true);
}

std::vector<engine::Object*> reachedByBlast(engine::World& world, std::string_view tag, const engine::Vec3& point,
                                            float blastDiameter) {
  // A diameter of 10 reaches positions up to 5 away. Height counts in the distance, but an
  // object's size does not.
  const float reach = blastDiameter * 0.5f;
  std::vector<engine::Object*> out;
  for (engine::Object* o : world.findAllWithTag(tag))
    if (engine::distance(o->position(), point) <= reach) out.push_back(o);
  return out;
}

}  // namespace game
