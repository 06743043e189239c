#pragma once
// Whole armies placed at once, as the headless harness stages battles of any size: every unit
// set up as the game's own deployment (player troops) or wave spawning (enemies) sets it up.
#include "engine/core/math.h"

namespace engine {
class Object;
class World;
}  // namespace engine

namespace game {

// A template whose root or first child carries a Character.
bool isUnitTemplate(const engine::Object& templ);

// `count` copies of `templ` in a square grid of `spacing` metres centred at `centre`, facing the
// other side. Enemies (the "Enemy" tag) go under the spawner's parent; player troops under the
// army's parent, after which every unit picks its target again as after a deployment.
void stageArmy(engine::World& world, const engine::Object& templ, const engine::Vec3& centre, int count, float spacing);

}  // namespace game
