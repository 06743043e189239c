#pragma once
// The loading screen: a coloured plane kept out of view that fades in front of the camera once a
// scene change is pending. The labels of the 3D menus (world canvases with an alpha group) fade out
// with it, since they draw over the world. A load that fails brings the scene back and says so.
#include "engine/core/class_wide.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

namespace game {

class nowLoading : public engine::Component {
 public:
  // The fade request, raised by whatever starts a scene change. Class-wide, so it outlives the
  // scene that raised it; each loading screen drops a left-over request when it starts.
  static inline engine::ClassWide<bool> canFade{false};

  bool fadeFlag = false;  // this plane has started its fade
  engine::ObjectRef notice;   // a text object shown when a scene could not be opened; may be empty
  float noticeSeconds = 4;    // how long the notice stays, in game seconds

  static void describe(engine::Fields<nowLoading>& f);
  void start() override;
  void update() override;

  // The scene change did not happen: drops the fade request, hides the plane, shows the labels
  // again and shows `notice` for a while.
  void sceneFailed();

 private:
  engine::Routine fade();
  engine::Routine showNotice();
  void setAlpha(float alpha);
};

}  // namespace game
