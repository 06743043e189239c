#pragma once
// The enemy side's waves: groups of seven enemy units, ever more groups per wave, by the level table.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

namespace game {

struct WaveSettings {
  int startEnemyCount;
  float spawnWait;
  int waveWait;
  int extraEnemiesPerWave;
};

// The row of level 1..26; nothing for other levels.
const WaveSettings* waveSettingsForLevel(int level);

class EnemySpawner : public engine::Component {
 public:
  int startEnemyCount = 0;  // groups in the coming wave; grows after each wave
  float spawnWait = 0;      // seconds after every group
  int waveWait = 0;         // extra whole seconds after a wave
  int startWait = 0;        // whole seconds before the first group
  int extraEnemiesPerWave = 0;
  bool randomSpawnPositions = false;
  engine::ObjectRef enemyParent;
  std::vector<engine::ObjectRef> spawnObjects;
  int currentSpawnPosition = 0;
  int nextLevell = 0;
  engine::ObjectRef enemy, enemy2, enemy3, enemy4, enemy5, enemy6, enemy7;

  static void describe(engine::Fields<EnemySpawner>& f);

  void created() override;
  void start() override;
  void SetEnemySpawnPropertiesForCurrentLevel();
  engine::Routine SpawnWaves();

 private:
  void spawnGroup();
};

}  // namespace game
