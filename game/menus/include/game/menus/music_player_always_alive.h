#pragma once
// Creates the one music player of the run, "musicPlayerStatic", the first time a scene carrying
// this component is entered; the player then outlives every scene load.
#include "engine/core/class_wide.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace game {

class musicPlayerAlwaysAlive : public engine::Component {
 public:
  static inline engine::ClassWide<bool> initFirstInstance{false};  // a music player exists; never cleared

  engine::ObjectRef musicPlayerObject;  // the music player template

  static void describe(engine::Fields<musicPlayerAlwaysAlive>& f);
  void created() override;
};

}  // namespace game
