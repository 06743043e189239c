/*
 * Places a whole army at once, in a near-square grid around a centre point, and files it under the
 * parent that its side's component holds. The template's tag decides both that parent and the
 * facing.
 */
#include "game/campaign/army_staging.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/campaign/character.h"
#include "game/campaign/character_manager.h"
#include "game/campaign/enemy_spawner.h"

namespace game {
namespace {

// The player's castle is on the left (-x), the enemy's on the right.
const engine::Vec3 kTowardsEnemy{1, 0, 0};

}  // namespace

bool isUnitTemplate(const engine::Object& templ) {
  if (templ.get<Character>()) return true;
  return !templ.children().empty() && templ.children().front()->get<Character>();
}

void stageArmy(engine::World& world, const engine::Object& templ, const engine::Vec3& centre, int count, float spacing) {
  if (count <= 0) return;
  const bool enemies = templ.compareTag("Enemy");
  engine::Object* parent = nullptr;
  if (enemies) {
    if (auto* spawner = world.findComponent<EnemySpawner>()) parent = spawner->enemyParent.get();
  } else if (auto* army = world.findComponent<CharacterManager>()) {
    parent = army->characterParent.get();
  }
  const engine::Quat facing = engine::lookRotation(enemies ? -kTowardsEnemy : kTowardsEnemy);
  // The column count is the square root rounded up, and the rows follow by rounded-up division: 5
  // units give 3 columns and 2 rows, so unit 4 stands in row 1, column 1, half a spacing beyond
  // the centre in x.
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  const int rows = (count + columns - 1) / columns;
  for (int i = 0; i < count; ++i) {
    const int row = i / columns, column = i % columns;
    const engine::Vec3 at{centre.x + (static_cast<float>(row) - static_cast<float>(rows - 1) / 2) * spacing, centre.y,
                          centre.z + (static_cast<float>(column) - static_cast<float>(columns - 1) / 2) * spacing};
    engine::Object* unit = world.instantiate(templ, at, facing);
    if (parent && !unit->isRemoved()) unit->setParent(parent, true);
  }
  // Run once after the loop, so that the units choose with the whole army in place instead of
  // after each arrival.
  if (!enemies) Character::retargetAll(world);
}

}  // namespace game
