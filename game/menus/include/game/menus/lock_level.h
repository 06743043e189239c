#pragma once
// Creates the per-world lock flags ("scene" W ":" L, W 1..4, L 2..20) that are still missing, as 0.
#include "engine/core/class_wide.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

class LockLevel : public engine::Component {
 public:
  static inline engine::ClassWide<int> worlds{4};
  static inline engine::ClassWide<int> levels{20};
  int worldIndex = 0;
  int levelIndex = 0;

  static void describe(engine::Fields<LockLevel>& f);
  void start() override;
  void LockLevels();
};

}  // namespace game
