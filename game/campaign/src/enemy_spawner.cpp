/*
 * Sends enemy waves whose size and timing depend on the campaign level. created() gathers the
 * tagged spawn positions and reads the level from the preferences, start() applies that level's
 * table row and launches the SpawnWaves routine, and the routine calls spawnGroup() and waits
 * between groups and waves. `currentSpawnPosition` links the two: the routine picks it and
 * spawnGroup() reads it. The level has to be known before start() runs, or the wrong row is
 * applied.
 */
#include "game/campaign/enemy_spawner.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "game/core/preference_keys.h"

namespace game {
namespace {

// Level 17's 2.3 s and level 8's 9.0 s are as the designers set them.
constexpr WaveSettings kLevelTable[26] = {
    {4, 13.0f, 6, 1},  {5, 12.5f, 6, 1},  {6, 12.0f, 6, 1},  {7, 11.5f, 6, 1},  {8, 11.0f, 5, 1},
    {9, 10.5f, 5, 1},  {10, 10.0f, 4, 2}, {10, 9.0f, 4, 2},  {10, 8.5f, 4, 2},  {10, 8.0f, 4, 2},
    {11, 7.5f, 3, 2},  {12, 7.0f, 3, 2},  {13, 6.5f, 3, 2},  {14, 6.0f, 3, 2},  {15, 5.5f, 3, 2},
    {16, 5.0f, 3, 2},  {17, 2.3f, 3, 2},  {18, 4.5f, 2, 2},  {19, 4.0f, 2, 2},  {20, 3.5f, 2, 2},
    {21, 3.0f, 2, 2},  {22, 2.5f, 2, 2},  {23, 2.0f, 2, 2},  {24, 1.5f, 1, 2},  {25, 1.2f, 1, 2},
    {26, 1.0f, 1, 2},
};

}  // namespace

// Levels count from 1 and rows from 0, so level 8 reads index 7, {10, 9.0, 4, 2}. Outside 1 to 26
// the result is null and callers must check it.
const WaveSettings* waveSettingsForLevel(int level) {
  return level >= 1 && level <= 26 ? &kLevelTable[level - 1] : nullptr;
}

void EnemySpawner::describe(engine::Fields<EnemySpawner>& f) {
  f.field("startEnemyCount", &EnemySpawner::startEnemyCount)
      .field("spawnWait", &EnemySpawner::spawnWait)
      .field("waveWait", &EnemySpawner::waveWait)
      .field("startWait", &EnemySpawner::startWait)
      .field("extraEnemiesPerWave", &EnemySpawner::extraEnemiesPerWave)
      .field("randomSpawnPositions", &EnemySpawner::randomSpawnPositions)
      .field("enemyParent", &EnemySpawner::enemyParent)
      .field("spawnObjects", &EnemySpawner::spawnObjects)
      .field("currentSpawnPosition", &EnemySpawner::currentSpawnPosition)
      .field("nextLevell", &EnemySpawner::nextLevell)
      .field("enemy", &EnemySpawner::enemy)
      .field("enemy2", &EnemySpawner::enemy2)
      .field("enemy3", &EnemySpawner::enemy3)
      .field("enemy4", &EnemySpawner::enemy4)
      .field("enemy5", &EnemySpawner::enemy5)
      .field("enemy6", &EnemySpawner::enemy6)
      .field("enemy7", &EnemySpawner::enemy7);
}

void EnemySpawner::created() {
  engine::World& world = object().world();
  enemyParent = world.create("Enemies");
  // The tagged objects replace whatever list the field held before, so positions are added by
  // tagging them, not by filling the field.
  spawnObjects.clear();
  for (engine::Object* o : world.findAllWithTag("Enemy spawn position")) spawnObjects.emplace_back(o);
  nextLevell = keys::parseLevelNumber(engine::PreferenceStore::current().getString(keys::currentLevel));
}

void EnemySpawner::start() {
  SetEnemySpawnPropertiesForCurrentLevel();
  currentSpawnPosition = 0;
  startRoutine(SpawnWaves());
}

void EnemySpawner::SetEnemySpawnPropertiesForCurrentLevel() {
  const WaveSettings* row = waveSettingsForLevel(nextLevell);
  // A level without a row keeps the field values it already has, including startWait and
  // randomSpawnPositions.
  if (!row) return;
  startEnemyCount = row->startEnemyCount;
  spawnWait = row->spawnWait;
  waveWait = row->waveWait;
  extraEnemiesPerWave = row->extraEnemiesPerWave;
  startWait = 1;
  randomSpawnPositions = true;
}

// Places one copy of each set template at the current position, so a group can hold up to seven
// enemies. With startEnemyCount 4 and two templates set, a wave brings 8.
void EnemySpawner::spawnGroup() {
  if (currentSpawnPosition < 0 || currentSpawnPosition >= static_cast<int>(spawnObjects.size())) return;
  engine::Object* at = spawnObjects[static_cast<size_t>(currentSpawnPosition)].get();
  if (!at) return;
  engine::World& world = object().world();
  const engine::Vec3 position = at->position();
  const engine::Quat rotation = at->rotation();
  std::vector<engine::Object*> copies;
  for (const engine::ObjectRef* t : {&enemy, &enemy2, &enemy3, &enemy4, &enemy5, &enemy6, &enemy7})
    if (engine::Object* templ = t->get()) copies.push_back(world.instantiate(*templ, position, rotation));
  // Parenting waits until the whole group exists, and a copy that has been removed by then is
  // skipped.
  for (engine::Object* c : copies)
    if (!c->isRemoved()) c->setParent(enemyParent.get(), true);
}

engine::Routine EnemySpawner::SpawnWaves() {
  const bool anyTemplate = enemy || enemy2 || enemy3 || enemy4 || enemy5 || enemy6 || enemy7;
  // Leaving here also protects the modulo below, which would divide by zero with no spawn
  // positions.
  if (spawnObjects.empty() || !anyTemplate) {
    engine::log::warning(std::string("EnemySpawner on '") + object().name() + "' sends no waves: it has " +
                         (spawnObjects.empty() ? "no \"Enemy spawn position\" objects" : "no enemy templates"));
    co_return;
  }
  co_await engine::WaitSeconds{static_cast<double>(startWait)};
  for (;;) {
    for (int group = 0; group < startEnemyCount; ++group) {
      spawnGroup();
      // The draw comes after the spawn, so the very first group appears at position 0 as set in
      // start(), and the drawn index serves the next group.
      if (randomSpawnPositions) currentSpawnPosition = engine::Random::range(0, static_cast<int>(spawnObjects.size()) - 1);
      co_await engine::WaitSeconds{static_cast<double>(spawnWait)};
    }
    // In fixed order a whole wave shares one position and the next wave moves on by one: with
    // three positions 0, 1, 2, then 0 again.
    if (!randomSpawnPositions)
      currentSpawnPosition = (currentSpawnPosition + 1) % static_cast<int>(spawnObjects.size());
    // Starting at 4 with 1 extra, the waves have 4, 5 and 6 groups. The last group's spawnWait has
    // already passed here, so waits of 13 and 6 leave 19 seconds before the next wave.
    startEnemyCount += extraEnemiesPerWave;
    co_await engine::WaitSeconds{static_cast<double>(waveWait)};
  }
}

}  // namespace game
