#pragma once
// The loading screen: a coloured plane kept out of view that fades in front of the camera once a
// scene change is pending.
#include "engine/core/class_wide.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

namespace game {

class nowLoading : public engine::Component {
 public:
  // The fade request, raised by whatever starts a scene change. Class-wide, so it outlives the
  // scene that raised it; each loading screen drops a left-over request when it starts.
  static inline engine::ClassWide<bool> canFade{false};

  bool fadeFlag = false;  // this plane has started its fade

  static void describe(engine::Fields<nowLoading>& f);
  void start() override;
  void update() override;

 private:
  engine::Routine fade();
  void setAlpha(float alpha);
};

}  // namespace game
