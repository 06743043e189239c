#pragma once
// Keeps a material's texture sliding (water, clouds), in game time.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace game {

class ScrollingUVs : public engine::Component {
 public:
  int materialIndex = 0;
  engine::Vec2 uvAnimationRate{1, 0};  // offset per game second
  std::string textureName = "_MainTex";
  bool ScrollBump = true;
  std::string bumpName = "_BumpMap";
  engine::Vec2 uvOffset{0, 0};

  static void describe(engine::Fields<ScrollingUVs>& f);
  void lateUpdate() override;
};

}  // namespace game
